#include "live_preview/preview_server.h"

#include <microhttpd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "live_preview/loopback_listener.h"
#include "live_preview/microhttpd_library.h"
#include "live_preview/page_update.h"
#include "live_preview/reload_channel.h"
#include "live_preview/reload_script.h"
#include "live_preview/served_folder.h"
#include "live_preview/serving_rules.h"

namespace bm {
namespace {

struct HeaderCount {
  int hosts = 0;
  const char* host = nullptr;
};

MHD_Result CountHost(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* count = static_cast<HeaderCount*>(cls);
  if (::strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) {
    ++count->hosts;
    count->host = value;
  }
  return MHD_YES;
}

// The library decodes %-escapes before handing over a path; the preview
// decodes them itself (ParseRequestPath), so it sees "%00" and "%2f".
std::size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

std::string Event(std::uint64_t version) {
  return "retry: 1000\nevent: reload\ndata: " + std::to_string(version) + "\n\n";
}

std::string RefreshEvent(const PageUpdate& update, std::uint64_t from, std::uint64_t to) {
  return "retry: 1000\nevent: refresh\ndata: " + RefreshEventData(update, from, to) + "\n\n";
}

std::string ScriptTag(std::uint64_t version) {
  return "<script src=\"" + std::string(kReloadScriptPath) + "?v=" + std::to_string(version) +
         "\"></script>";
}

// A page of the preview's own (an error, a missing page) that reloads like
// the site's pages.
std::string OwnPage(std::string_view title, std::string_view body_html, std::uint64_t version) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + std::string(title) +
         "</title>\n<style>body{font-family:sans-serif;margin:2em;max-width:60em}"
         "pre{white-space:pre-wrap;background:#fdecea;padding:1em}</style></head>\n<body><h1>" +
         std::string(title) + "</h1>\n" + std::string(body_html) + "\n" + ScriptTag(version) +
         "\n</body></html>\n";
}

// True when a request for `path` asks for a page rather than a style sheet
// or a picture: a folder, an HTML file, or a name without an extension.
bool AsksForPage(const RequestPath& path, std::string_view page_extension) {
  if (path.folder || path.segments.empty()) return true;
  const std::string& name = path.segments.back();
  return name.find('.') == std::string::npos || IsHtmlType(ContentTypeFor(name, page_extension));
}

}  // namespace

class PreviewServer::Impl {
 public:
  explicit Impl(const PreviewServerOptions& options)
      : options(options), channel(options.maxListeners) {}

  PreviewServerOptions options;
  std::string root;  // the served folder, resolved
  int port = 0;
  MHD_Daemon* daemon = nullptr;
  ReloadChannel channel;

  mutable std::mutex state_mu;
  std::uint64_t version = 0;         // of the site; every reload takes the next
  std::optional<std::string> error;  // the failed build's message

  std::mutex heartbeat_mu;
  std::condition_variable heartbeat_cv;
  bool stopping = false;
  std::thread heartbeat;

  static MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char*,
                           std::size_t* upload_size, void** request) {
    Impl& impl = *static_cast<Impl*>(cls);
    // The first call has the headers only. A refusal needs no more and is
    // sent at once (the library then closes the connection, body and all).
    // Anything else is answered on the next call, once the request is
    // whole: an answer before that would also close the connection, and
    // the browser's next request would have to open another one.
    static int headers_seen, body_seen;
    if (*request == nullptr) {
      *request = &headers_seen;
      if (const std::optional<MHD_Result> refused = impl.Refuse(connection, method)) return *refused;
      return MHD_YES;
    }
    if (*upload_size != 0) {  // GET and HEAD carry none: skipped, then refused
      *upload_size = 0;
      *request = &body_seen;
      return MHD_YES;
    }
    if (*request == &body_seen)
      return Send(connection, MHD_HTTP_BAD_REQUEST, "A request body is not expected.\n",
                  "text/plain");
    return impl.Answer(connection, url, method);
  }

  // The answer to a request that is not served at all: a Host that is not
  // this preview's, a method other than GET and HEAD.
  std::optional<MHD_Result> Refuse(MHD_Connection* connection, std::string_view method) {
    HeaderCount count;
    Mhd().get_connection_values(connection, MHD_HEADER_KIND, &CountHost, &count);
    if (count.hosts != 1 || !IsLoopbackHost(count.host, port))
      return Send(connection, MHD_HTTP_FORBIDDEN, "Forbidden: this address is not served.\n",
                  "text/plain");
    if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD) {
      MHD_Response* response = Text("Only GET and HEAD are served.\n", "text/plain");
      if (response != nullptr) Mhd().add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
      return Queue(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
    }
    return std::nullopt;
  }

  MHD_Result Answer(MHD_Connection* connection, std::string_view url, std::string_view method) {
    const bool head = method == MHD_HTTP_METHOD_HEAD;

    if (url == kEventsPath) {
      if (head) return Send(connection, MHD_HTTP_OK, "", "text/event-stream");
      std::lock_guard lock(state_mu);
      return channel.Open(connection, Event(version));
    }
    if (url == kReloadScriptPath)
      return Send(connection, MHD_HTTP_OK, std::string(kReloadScript), "text/javascript");
    if (url.starts_with(kReservedPrefix))
      return Send(connection, MHD_HTTP_NOT_FOUND, "Not found.\n", "text/plain");

    const RequestPath path = ParseRequestPath(url);
    if (path.verdict == PathVerdict::kMalformed)
      return Send(connection, MHD_HTTP_BAD_REQUEST, "Bad request.\n", "text/plain");
    if (path.verdict == PathVerdict::kForbidden)
      return Send(connection, MHD_HTTP_FORBIDDEN, "Forbidden.\n", "text/plain");

    const bool page = AsksForPage(path, options.pageExtension);
    std::uint64_t current;
    {
      std::lock_guard lock(state_mu);
      current = version;
      if (error && page)
        return Send(connection, MHD_HTTP_INTERNAL_SERVER_ERROR,
                    OwnPage("The site could not be built",
                            "<pre>" + EscapeHtml(*error) +
                                "</pre>\n<p>This page shows the site again by itself once a "
                                "build succeeds.</p>",
                            version),
                    "text/html");
    }

    ServedFile file = OpenServedFile(root, path, options.pageExtension);
    if (file.status == 301) {
      MHD_Response* response = Text("Moved.\n", "text/plain");
      if (response != nullptr)
        Mhd().add_response_header(response, MHD_HTTP_HEADER_LOCATION, file.location.c_str());
      return Queue(connection, MHD_HTTP_MOVED_PERMANENTLY, response);
    }
    if (file.status == 403)
      return Send(connection, MHD_HTTP_FORBIDDEN, "Forbidden.\n", "text/plain");
    if (file.status != 200) {
      if (page)  // shown until a rebuild makes the page, then reloaded
        return Send(connection, MHD_HTTP_NOT_FOUND,
                    OwnPage("Not Found", "<p>The site has no page at this address.</p>", current),
                    "text/html");
      return Send(connection, MHD_HTTP_NOT_FOUND, "Not found.\n", "text/plain");
    }

    const std::string_view type = ContentTypeFor(file.name, options.pageExtension);
    if (!IsHtmlType(type)) {
      // The library sends the file from its descriptor and closes it.
      MHD_Response* response = Mhd().create_response_from_fd64(file.size, file.fd);
      if (response == nullptr) {
        ::close(file.fd);
        return MHD_NO;
      }
      AddHeaders(response, type);
      return Queue(connection, MHD_HTTP_OK, response);
    }
    std::string bytes;
    const bool read = ReadAll(file.fd, file.size, &bytes);
    ::close(file.fd);
    if (!read) return Send(connection, MHD_HTTP_FORBIDDEN, "Cannot read the file.\n", "text/plain");
    return Send(connection, MHD_HTTP_OK, InsertBeforeBodyEnd(bytes, ScriptTag(current)), type);
  }

  static bool ReadAll(int fd, std::uint64_t size, std::string* bytes) {
    bytes->resize(size);
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;  // the file shrank meanwhile
      done += static_cast<std::size_t>(got);
    }
    bytes->resize(done);
    return true;
  }

  static void AddHeaders(MHD_Response* response, std::string_view type) {
    Mhd().add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(type).c_str());
    // A preview must show what is on disk now, never a browser's copy.
    Mhd().add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    Mhd().add_response_header(response, "X-Content-Type-Options", "nosniff");
  }

  static MHD_Response* Text(std::string_view body, std::string_view type) {
    MHD_Response* response = Mhd().create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response != nullptr) AddHeaders(response, type);
    return response;
  }

  static MHD_Result Queue(MHD_Connection* connection, unsigned status, MHD_Response* response) {
    if (response == nullptr) return MHD_NO;
    const MHD_Result queued = Mhd().queue_response(connection, status, response);
    Mhd().destroy_response(response);
    return queued;
  }

  static MHD_Result Send(MHD_Connection* connection, unsigned status, std::string_view body,
                         std::string_view type) {
    return Queue(connection, status, Text(body, type));
  }

  void Beat() {
    std::unique_lock lock(heartbeat_mu);
    while (!heartbeat_cv.wait_for(lock, options.heartbeat, [this] { return stopping; })) {
      lock.unlock();
      channel.Send(":\n\n");  // a comment: pages ignore it
      lock.lock();
    }
  }

  // Applies `change` to the state; when it says the pages must reload, the
  // site's version moves on and every listening page hears of it. Pages
  // asked for meanwhile are sent with the new state and version together.
  template <typename Change>
  void Broadcast(Change change) {
    std::string event;
    {
      std::lock_guard lock(state_mu);
      if (!change()) return;
      ++version;
      event = Event(version);
    }
    channel.Send(event);
  }

  // As Broadcast, for a change the pages take in place.
  void BroadcastRefresh(const PageUpdate& update) {
    std::string event;
    {
      std::lock_guard lock(state_mu);
      const std::uint64_t from = version++;
      if (error) {
        error.reset();  // the pages show the error page: they reload
        event = Event(version);
      } else {
        event = RefreshEvent(update, from, version);
      }
    }
    channel.Send(event);
  }
};

ErrorOr<std::unique_ptr<PreviewServer>> PreviewServer::Start(
    const PreviewServerOptions& options) {
  // A listening socket handed over is closed on every way out but one.
  struct Owned {
    int fd;
    ~Owned() {
      if (fd >= 0) ::close(fd);
    }
  } handed{options.listeningSocket};
  if (std::optional<LivePreviewError> missing = LoadMicroHttpd()) return *std::move(missing);
  auto impl = std::make_unique<Impl>(options);
  char resolved[PATH_MAX];
  struct stat st {};
  if (::realpath(options.folder.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0)
    return LivePreviewError::CannotServeFolder(options.folder, std::strerror(errno));
  if (!S_ISDIR(st.st_mode))
    return LivePreviewError::CannotServeFolder(options.folder, std::strerror(ENOTDIR));
  impl->root = resolved;
  if (impl->root == "/") impl->root.clear();  // so that root + "/" + name works
  // A new version space per server: a page left open from an earlier
  // preview reloads when it reaches this one.
  impl->version = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count());

  ErrorOr<LoopbackListener> listener =
      handed.fd >= 0
          ? ErrorOr<LoopbackListener>(LoopbackListener{std::exchange(handed.fd, -1),
                                                       ListeningPort(options.listeningSocket)})
          : OpenLoopbackListener(options.port, options.exactPort ? 1 : kPreviewPortTries);
  if (!listener) return listener.error();
  const int fd = listener.value().fd;
  impl->port = listener.value().port;
  const unsigned polling = Mhd().is_feature_supported(MHD_FEATURE_EPOLL) == MHD_YES
                               ? MHD_USE_EPOLL
                               : MHD_USE_POLL;
  impl->daemon = Mhd().start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | polling | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      &Impl::Handle, impl.get(),                                   //
      MHD_OPTION_LISTEN_SOCKET, fd,                                //
      MHD_OPTION_CONNECTION_LIMIT, options.maxConnections,        //
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, options.connectionMemory,  //
      MHD_OPTION_CONNECTION_TIMEOUT, options.connectionTimeoutSeconds,  //
      MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr,         //
      MHD_OPTION_STRICT_FOR_CLIENT, 1,                             //
      MHD_OPTION_END);
  if (impl->daemon == nullptr) {
    ::close(fd);
    return LivePreviewError::ServerNotStarted(impl->port);
  }
  Impl* raw = impl.get();
  impl->heartbeat = std::thread([raw] { raw->Beat(); });
  return std::unique_ptr<PreviewServer>(new PreviewServer(std::move(impl)));
}

PreviewServer::PreviewServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PreviewServer::~PreviewServer() {
  {
    std::lock_guard lock(impl_->heartbeat_mu);
    impl_->stopping = true;
  }
  impl_->heartbeat_cv.notify_all();
  impl_->heartbeat.join();
  // The streams' last bytes get a moment to go out, so the pages see them
  // end; a page that does not read is not waited for.
  impl_->channel.Close(std::chrono::milliseconds(100));
  Mhd().stop_daemon(impl_->daemon);  // closes the listening socket too
}

int PreviewServer::port() const { return impl_->port; }

std::string PreviewServer::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

void PreviewServer::Reload() {
  impl_->Broadcast([this] {
    impl_->error.reset();
    return true;
  });
}

void PreviewServer::Refresh(const std::vector<std::string>& styles,
                            const std::vector<std::string>& images) {
  impl_->BroadcastRefresh(PageUpdate{PageUpdate::Kind::kRefresh, styles, images});
}

void PreviewServer::ShowError(const std::string& message) {
  impl_->Broadcast([&] {
    if (impl_->error == message) return false;  // the pages show it already
    impl_->error = message;
    return true;
  });
}

bool PreviewServer::showing_error() const {
  std::lock_guard lock(impl_->state_mu);
  return impl_->error.has_value();
}

std::size_t PreviewServer::listener_count() const { return impl_->channel.listener_count(); }

}  // namespace bm
