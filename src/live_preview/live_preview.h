// The live preview: the site's output folder served to the browser
// (PreviewServer) and the folders the build reads watched (FolderWatcher);
// a change in them rebuilds the site through the caller's Rebuild, and the
// open pages reload when it changed a page, take the stylesheets and
// pictures it copied in place when that is all it changed (PageUpdateFor),
// or show the run's message when it failed (and come back by themselves
// after the next good build).
//
// The command (`--serve`, `--watch`) and the window drive it alike, both
// through the project's LivePreviewControl: it hands over how to rebuild,
// and tells it about builds the caller ran itself.
#ifndef BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_H_
#define BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_H_

#include <functional>
#include <memory>
#include <string>

#include "live_preview/folder_watcher.h"
#include "live_preview/live_preview_error.h"
#include "live_preview/page_update.h"
#include "live_preview/preview_server.h"

namespace bm {

struct LivePreviewOptions {
  /// Serve `server.folder`; false watches and rebuilds only (`--watch`).
  bool serve = true;
  PreviewServerOptions server;
  /// The folders to watch; put the output folder into `watch.ignored`.
  FolderWatchOptions watch;
};

class LivePreview {
 public:
  /// Builds the site again and says what that did. Called on the preview's
  /// own thread, once per burst of changes, never twice at a time; it should
  /// not throw (an exception is taken as a failed build with its text).
  using Rebuild = std::function<RebuildResult()>;
  /// What the user should know: a folder is polled instead of watched.
  using Notice = FolderWatcher::Notice;

  /// Starts serving (when asked) and watching, or says why not (the
  /// server's error, or the watcher's). The caller builds the site once
  /// before, so there is something to serve, and may Report it.
  static ErrorOr<std::unique_ptr<LivePreview>> Start(LivePreviewOptions options, Rebuild rebuild,
                                                     Notice notice);
  /// Stops watching (after a rebuild in progress) and serving.
  ~LivePreview();
  LivePreview(const LivePreview&) = delete;
  LivePreview& operator=(const LivePreview&) = delete;

  /// A build the caller ran itself (the window's Create): open pages reload,
  /// take its stylesheets and pictures in place, or show its error, as
  /// after a rebuild of the preview's own.
  void Report(const RebuildResult& result);
  /// Rebuild soon, as if a watched file changed (a setting changed in the
  /// window, a template saved): after the quiet time, on the preview's
  /// thread, merged with file changes around it. Safe from any thread.
  void RebuildSoon();

  /// The index page's address ("http://127.0.0.1:8642/"); empty when not
  /// serving.
  std::string address() const;
  /// The server, or null when not serving.
  PreviewServer* server() const { return server_.get(); }

 private:
  LivePreview() = default;
  void RebuildNow();

  Rebuild rebuild_;
  std::unique_ptr<PreviewServer> server_;
  std::unique_ptr<FolderWatcher> watcher_;  // stopped first: it calls RebuildNow
};

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_H_
