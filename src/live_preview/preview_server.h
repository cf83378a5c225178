// The live preview's web server: serves one folder (the site's output
// folder) over HTTP on 127.0.0.1 only, and tells the open pages to reload.
//
// Every HTML page it sends carries a small script, put in on the way out
// (the file on disk is never changed), that listens for reloads on this same
// port (Server-Sent Events at kEventsPath) and reloads the page when the
// site changed since the page was sent; it connects again by itself when
// the server went away. When only stylesheets and pictures changed, the
// script fetches those again in place instead, and the page stays as it is
// (scrolled, with what its scripts keep); whatever it cannot take in place,
// it reloads for. A page in a hidden tab lets go of its connection
// and catches up when shown again, so open tabs cost the browser's
// connection slots nothing.
//
// Runs on libmicrohttpd's own thread (epoll); listening pages are parked
// (suspended) between reloads, so they hold no thread and no busy loop.
#ifndef BRINDLEMARK_LIVE_PREVIEW_PREVIEW_SERVER_H_
#define BRINDLEMARK_LIVE_PREVIEW_PREVIEW_SERVER_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "live_preview/live_preview_error.h"

namespace bm {

/// The port the preview takes when none is given (or the next free one).
inline constexpr int kDefaultPreviewPort = 8642;
/// How many ports above the default are tried when it is taken.
inline constexpr int kPreviewPortTries = 100;

/// Paths the server keeps for itself; a site's folder of this name is not
/// served.
inline constexpr std::string_view kReservedPrefix = "/__brindlemark/";
inline constexpr std::string_view kEventsPath = "/__brindlemark/events";
inline constexpr std::string_view kReloadScriptPath = "/__brindlemark/reload.js";

struct PreviewServerOptions {
  /// The folder served; it must exist when the server starts.
  std::string folder;
  /// The extension of the site's pages (without "."): a folder serves
  /// "index." plus it, and files with it are HTML pages.
  std::string pageExtension = "html";
  /// The port to listen on; 0 lets the system pick a free one.
  int port = kDefaultPreviewPort;
  /// True: `port` or nothing (a taken port is an error). False: when `port`
  /// is taken, the next free one of the kPreviewPortTries above it.
  bool exactPort = false;
  /// A socket already listening on 127.0.0.1 (OpenLoopbackListener's),
  /// served instead of opening one; `port` and `exact_port` are then not
  /// used. Start takes it over and closes it when it cannot serve.
  int listeningSocket = -1;

  /// Open connections at most (listening pages included); more wait in the
  /// system's queue until one ends. Far more than `max_listeners`, so
  /// pages are served however many listen.
  unsigned maxConnections = 512;
  /// Pages listening for reloads at most. A page asking beyond them is
  /// answered 503 and the connection closed (its script asks again a
  /// second later), so listening pages never take the connections other
  /// requests are served on.
  std::size_t maxListeners = 64;
  /// Memory per connection, which bounds a request's header: a larger one
  /// is answered with an error and the connection closed.
  std::size_t connectionMemory = 64 * 1024;
  /// A connection idle (or sending a request, or reading an answer, slower
  /// than this between bytes) for this long is closed; a browser opens
  /// another when it needs one. Listening pages are not idle: they are
  /// parked between events.
  unsigned connectionTimeoutSeconds = 5;
  /// How often listening pages get a keep-alive comment. It is also how
  /// the server notices a closed tab (its connection is parked, unwatched,
  /// between events): the second write after the close fails, and the
  /// connection is freed.
  std::chrono::milliseconds heartbeat{5000};
};

class PreviewServer {
 public:
  /// Starts serving, or says why not: the folder is missing
  /// (kCannotServeFolder), the port is taken (kPortInUse), the library is
  /// not there (kLibraryMissing)...
  static ErrorOr<std::unique_ptr<PreviewServer>> Start(const PreviewServerOptions& options);
  /// Stops serving; open pages keep trying to connect again.
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  /// The port listened on.
  int port() const;
  /// The address of the site's index page: "http://127.0.0.1:8642/".
  std::string address() const;

  /// The site changed: leaves the error state and tells every open page to
  /// reload. Safe from any thread.
  void Reload();
  /// Only the stylesheets `styles` and the pictures `images` changed, as
  /// paths from the site's root ("/css/site.css", not %-escaped): every open
  /// page swaps the stylesheets it links for fresh copies (all of them when
  /// it links none of those named, which may be imported) and fetches the
  /// pictures it shows again, without a reload. While the error page is
  /// shown, a reload as Reload. Safe from any thread.
  void Refresh(const std::vector<std::string>& styles, const std::vector<std::string>& images);
  /// The last build failed with `message`: until the next Reload, every
  /// page asked for is an error page showing the message (HTML-escaped)
  /// with the reload script, and open pages reload to show it. Other files
  /// (styles, pictures) are still served. Safe from any thread.
  void ShowError(const std::string& message);
  /// True while the error page is shown.
  bool showing_error() const;

  /// How many pages are listening for reloads now (a closed tab counts
  /// until the heartbeats find it gone).
  std::size_t listener_count() const;

  class Impl;

 private:
  explicit PreviewServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_PREVIEW_SERVER_H_
