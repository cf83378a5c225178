// Watching the folders a build reads (the input folder with its
// subfolders, both template folders, the project file's folder) and saying,
// once, that something in them changed.
//
// Folders are watched, not files: editors save by writing a temporary file
// and renaming it over the old one, or by renaming the old one away first,
// and a watch on a file would follow the renamed-away file. Events are
// collected until the folders have been quiet for a moment, so a save (or
// a `git checkout` of many files) is one change. Editors' temporary files
// and the build's own output folder are not changes.
//
// Linux inotify; where the system refuses a watch (its limit of watches is
// reached), that folder is compared every second by listing it instead,
// and the caller is told so once.
//
// A folder watched with its subfolders has a watch on each of them, at any
// depth: a subfolder made later (or moved in) is watched from when it
// appears, and one removed (or moved away) is let go. Hidden folders
// (".git"), editors' temporary names and the ignored folders are not
// followed, and their changes are no change.
#ifndef BRINDLEMARK_LIVE_PREVIEW_FOLDER_WATCHER_H_
#define BRINDLEMARK_LIVE_PREVIEW_FOLDER_WATCHER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "live_preview/live_preview_error.h"
#include "workspace/private_names.h"

namespace bm {


struct FolderWatchOptions {
  /// The folders whose entries are watched (not their subfolders). A folder
  /// that does not exist yet is watched from when it appears.
  std::vector<std::string> folders;
  /// The folders watched with their subfolders (the input folder, whose
  /// site files lie in folders of their own: "img/a.png"). Otherwise as
  /// `folders`; a folder in both lists is watched with its subfolders.
  std::vector<std::string> folderTrees;
  /// Folders whose changes are never a change (the output folder): their
  /// entry in a watched folder is ignored. A folder that is itself one of
  /// `folders` cannot be ignored; it is then watched like the others.
  std::vector<std::string> ignored;
  /// The change fires when no event came for this long...
  std::chrono::milliseconds quiet_time{150};
  /// ...or at the latest this long after its first event, so files that
  /// change without pause still lead to builds.
  std::chrono::milliseconds longest_wait{2000};
  /// How often a folder without a watch is listed and compared, and a
  /// missing folder looked for.
  std::chrono::milliseconds poll_interval{1000};
  /// Adds an inotify watch, as inotify_add_watch does (the default); a
  /// test puts one here that fails.
  std::function<int(int fd, const char* path, std::uint32_t mask)> add_watch;
};

class FolderWatcher {
 public:
  /// Called on the watcher's own thread, once per burst of changes, never
  /// twice at a time. Events during the call lead to another call after it.
  using Changed = std::function<void()>;
  /// Called with what the user should know when a folder cannot be
  /// watched and is polled instead (kWatchLimitReached: once;
  /// kCannotWatchFolder, kNoFolderWatches), during Start or on the
  /// watcher's thread.
  using Notice = std::function<void(const LivePreviewError& problem)>;

  /// Starts watching, or says why not (kCannotWatch).
  static ErrorOr<std::unique_ptr<FolderWatcher>> Start(FolderWatchOptions options,
                                                       Changed changed, Notice notice);
  /// Stops watching; waits for a Changed call in progress to return.
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  /// Counts as a change in a watched folder (a setting changed in the
  /// window): Changed follows after the quiet time. Safe from any thread.
  void Trigger();

  /// True once some folder is checked by polling.
  bool polling() const;

  class Impl;

 private:
  explicit FolderWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_FOLDER_WATCHER_H_
