// Publishing a built site: the destination made equal to the output folder
// (same names, same bytes, nothing else of ours there), sending only what
// changed and never leaving the live site broken:
// - every file goes up under a temporary name and is renamed into place,
//   so no name ever holds part of a file;
// - the files pages link to go first, then the article pages, then the
//   index page, the feed and the sitemap; removals come last, and only of
//   files the manifest says a publish put there;
// - the manifest is written after every batch, so a publish cut at any
//   point and run again ends equal, with no temporary file left.
#ifndef BRINDLEMARK_PUBLISH_PUBLISHER_H_
#define BRINDLEMARK_PUBLISH_PUBLISHER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/manifest.h"
#include "publish/remote.h"
#include "workspace/file_system.h"

namespace bm {

/// More removals than this stop a publish before it changes anything,
/// unless the caller allows more.
inline constexpr int kDefaultMaxDeletes = 256;

/// How far a publish is: files and bytes sent of those it sends.
struct PublishProgress {
  int filesDone = 0;
  int files = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytes = 0;
};

/// The steps of a publish, in order; a dry run stops after kComparing.
enum class PublishPhase {
  kReadingSite,  // the output folder's files listed and hashed
  kComparing,    // the server's listing and manifest read: `files`, `bytes` are the site's
  kSending,      // `files` files of `bytes` bytes to send
  kRemoving,     // `files` files to remove
};

struct PublishOptions {
  /// Says what would change and changes nothing.
  bool dryRun = false;
  /// More removals stop the publish before anything changes; -1: no limit.
  int maxDeletes = kDefaultMaxDeletes;
  /// When it turns true, the publish stops after the file in progress.
  const std::atomic<bool>* cancel = nullptr;
  /// The manifest's copy on this computer, used when the server's cannot
  /// be read; empty for none.
  std::string cachePath = {};
  /// Called on the publishing thread as files go up.
  std::function<void(const PublishProgress&)> progress = {};
  /// Called on the publishing thread as each step starts.
  std::function<void(PublishPhase phase, int files, std::uint64_t bytes)> phase = {};
};

enum class PublishStatus {
  kDone,
  kTooManyDeletions,  // `deletions` removals were due: nothing was changed
  kOutputUnreadable,  // error.path is the file or folder of the site that could not be read
  kFailed,            // the destination failed as error says
  kCancelled,         // stopped on request; what is up is in the manifest
};

struct PublishOutcome {
  PublishStatus status = PublishStatus::kDone;
  RemoteError error;
  int uploaded = 0;
  std::uint64_t uploadedBytes = 0;
  int removed = 0;
  int unchanged = 0;
  int deletions = 0;
  /// What is (or, in a dry run, would be) sent and removed, in order.
  std::vector<std::string> toUpload;
  std::vector<std::string> toRemove;
  /// Temporary files an earlier publish left, removed first.
  int straysRemoved = 0;
  /// The server would not rename over a file: it was removed first.
  bool renameOverRefused = false;
  /// The server's manifest could not be read (damaged, or of another
  /// version): this computer's copy, or none, was used.
  bool manifestUnreadable = false;
};

/// Publishes the files of `output_folder` (the index page named
/// `index_name`) to `remote`.
PublishOutcome Publish(FileSystem& fs, const std::string& output_folder,
                       std::string_view index_name, Remote& remote, const PublishOptions& options);

/// True for the names a publish gives the files it is sending.
bool IsUploadTemporaryName(std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_PUBLISHER_H_
