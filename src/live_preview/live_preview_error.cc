/*
 * Makes LivePreviewError values through one helper and puts them into words for the user. Each
 * factory sets the kind and whichever of port, path and reason its case uses. ErrorText reads the
 * same fields back for each kind, so a factory and its case in ErrorText must agree on where each
 * piece of data goes.
 */
#include "live_preview/live_preview_error.h"

#include <utility>

namespace bm {
namespace {

// Sets lastPort equal to port, so every kind reads as a single port unless PortInUse widens it
// afterwards.
LivePreviewError Of(LivePreviewError::Kind kind, int port = 0, std::string path = {},
                    std::string reason = {}) {
  LivePreviewError error;
  error.kind = kind;
  error.port = port;
  error.lastPort = port;
  error.path = std::move(path);
  error.reason = std::move(reason);
  return error;
}

}  // namespace

using Kind = LivePreviewError::Kind;

LivePreviewError LivePreviewError::BadPort(int port) { return Of(Kind::kBadPort, port); }

// PortInUse(8642, 8741) reads "ports 8642 to 8741 are all in use"; with first equal to last it
// reads "port 8642 is already in use".
LivePreviewError LivePreviewError::PortInUse(int first, int last) {
  LivePreviewError error = Of(Kind::kPortInUse, first);
  error.lastPort = last;
  return error;
}

LivePreviewError LivePreviewError::CannotListen(int port, std::string reason) {
  return Of(Kind::kCannotListen, port, {}, std::move(reason));
}

LivePreviewError LivePreviewError::LibraryMissing(std::string reason) {
  return Of(Kind::kLibraryMissing, 0, {}, std::move(reason));
}

// The library's name is kept in path and the missing call in reason, which is where ErrorText
// reads them.
LivePreviewError LivePreviewError::LibraryIncomplete(std::string library, std::string call) {
  return Of(Kind::kLibraryIncomplete, 0, std::move(library), std::move(call));
}

LivePreviewError LivePreviewError::CannotServeFolder(std::string folder, std::string reason) {
  return Of(Kind::kCannotServeFolder, 0, std::move(folder), std::move(reason));
}

LivePreviewError LivePreviewError::ServerNotStarted(int port) {
  return Of(Kind::kServerNotStarted, port);
}

LivePreviewError LivePreviewError::CannotWatch(std::string reason) {
  return Of(Kind::kCannotWatch, 0, {}, std::move(reason));
}

LivePreviewError LivePreviewError::NoFolderWatches(std::string reason) {
  return Of(Kind::kNoFolderWatches, 0, {}, std::move(reason));
}

// Only the folder is kept; the text names the inotify limit itself, so reason stays empty.
LivePreviewError LivePreviewError::WatchLimitReached(std::string folder) {
  return Of(Kind::kWatchLimitReached, 0, std::move(folder));
}

LivePreviewError LivePreviewError::CannotWatchFolder(std::string folder, std::string reason) {
  return Of(Kind::kCannotWatchFolder, 0, std::move(folder), std::move(reason));
}

std::string ErrorText(const LivePreviewError& error) {
  // Made for every kind, though only the serving kinds with a port use it.
  const std::string port = std::to_string(error.port);
  switch (error.kind) {
    case Kind::kBadPort:
      return "port " + port + " is not a port number (0 to 65535)";
    case Kind::kPortInUse:
      if (error.lastPort == error.port) return "port " + port + " is already in use";
      return "ports " + port + " to " + std::to_string(error.lastPort) + " are all in use";
    case Kind::kCannotListen:
      return "cannot listen on 127.0.0.1 port " + port + ": " + error.reason;
    case Kind::kLibraryMissing:
      return "cannot load the web server library: " + error.reason;
    case Kind::kLibraryIncomplete:
      return "cannot load " + error.path + ": it has no " + error.reason;
    case Kind::kCannotServeFolder:
      return "cannot serve " + error.path + ": " + error.reason;
    case Kind::kServerNotStarted:
      return "cannot start the web server on port " + port;
    case Kind::kCannotWatch:
      return "cannot watch for changes: " + error.reason;
    case Kind::kNoFolderWatches:
      // The three polling kinds are notices: each text says what is checked every second instead.
      return "cannot watch folders for changes (" + error.reason +
             "): checking them every second instead";
    case Kind::kWatchLimitReached:
      return "the system's limit of watched folders is reached "
             "(fs.inotify.max_user_watches): checking " +
             error.path + " for changes every second instead";
    case Kind::kCannotWatchFolder:
      return "cannot watch " + error.path + " for changes: " + error.reason +
             "; checking it every second instead";
  }
  // Reached only by a kind value outside the enumerators, since every listed case returns.
  return "the live preview failed";
}

}  // namespace bm
