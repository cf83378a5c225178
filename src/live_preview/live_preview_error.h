// What goes wrong in the live preview, as values: a kind the caller can act
// on (the command's exit status, a message box), with the data of the case;
// ErrorText puts it into the words the user reads.
//
// The same type carries the problems the folder watcher works around (a
// folder polled instead of watched), which the preview passes on as notices.
#ifndef BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_ERROR_H_
#define BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_ERROR_H_

#include <optional>
#include <string>
#include <utility>

namespace bm {

struct LivePreviewError {
  enum class Kind {
    // Serving.
    kBadPort,             // `port` is no port number
    kPortInUse,           // every port from `port` to `last_port` is taken
    kCannotListen,        // listening on `port` failed for `reason`
    kLibraryMissing,      // the web server library did not load: `reason`
    kLibraryIncomplete,   // the library `path` lacks the call `reason`
    kCannotServeFolder,   // the folder `path` cannot be served: `reason`
    kServerNotStarted,    // the library would not start serving on `port`
    // Watching.
    kCannotWatch,         // no watcher at all: `reason`
    // Worked around by polling (notices).
    kNoFolderWatches,     // the system gives no folder watches: `reason`
    kWatchLimitReached,   // the system's limit of watches, first met at `path`
    kCannotWatchFolder,   // the folder `path` refused a watch: `reason`
  };

  static LivePreviewError BadPort(int port);
  static LivePreviewError PortInUse(int first, int last);
  static LivePreviewError CannotListen(int port, std::string reason);
  static LivePreviewError LibraryMissing(std::string reason);
  static LivePreviewError LibraryIncomplete(std::string library, std::string call);
  static LivePreviewError CannotServeFolder(std::string folder, std::string reason);
  static LivePreviewError ServerNotStarted(int port);
  static LivePreviewError CannotWatch(std::string reason);
  static LivePreviewError NoFolderWatches(std::string reason);
  static LivePreviewError WatchLimitReached(std::string folder);
  static LivePreviewError CannotWatchFolder(std::string folder, std::string reason);

  Kind kind = Kind::kCannotWatch;
  int port = 0;
  /// The last port tried (kPortInUse): `port` itself when only it was.
  int lastPort = 0;
  std::string path;
  /// The system's reason, as strerror or dlerror word it.
  std::string reason;

  bool operator==(const LivePreviewError&) const = default;
};

/// The error as the user reads it: "port 8642 is already in use", "ports
/// 8642 to 8741 are all in use", "cannot serve /site: No such file or
/// directory".
std::string ErrorText(const LivePreviewError& error);

/// A value of the live preview's, or the error that kept it from being made.
template <typename T>
class ErrorOr {
 public:
  ErrorOr(T value) : value_(std::move(value)) {}
  ErrorOr(LivePreviewError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// Only when ok().
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  /// Only when not ok().
  const LivePreviewError& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<LivePreviewError> error_;
};

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_LIVE_PREVIEW_ERROR_H_
