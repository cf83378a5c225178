// The open pages' side of a reload: one Server-Sent Events stream per
// listening page, on libmicrohttpd. Between events a stream's connection
// is suspended (off the library's event loop), so a listening page holds
// no thread and costs no polling; an event resumes it, the bytes go out,
// and it is suspended again.
#ifndef BRINDLEMARK_LIVE_PREVIEW_RELOAD_CHANNEL_H_
#define BRINDLEMARK_LIVE_PREVIEW_RELOAD_CHANNEL_H_

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

class ReloadChannel {
 public:
  /// A channel of `max_listeners` streams at most.
  explicit ReloadChannel(std::size_t max_listeners) : max_listeners_(max_listeners) {}
  ReloadChannel(const ReloadChannel&) = delete;
  ReloadChannel& operator=(const ReloadChannel&) = delete;

  /// Answers a request on `connection` (from the library's request handler)
  /// with an event stream that starts with `first_event` and stays open
  /// for the events sent later. When `max_listeners` streams are open, or
  /// after Close, answers 503 and closes the connection instead.
  MHD_Result Open(MHD_Connection* connection, std::string first_event);

  /// Puts `event` (whole "field: value\n" lines ending with an empty line)
  /// on every open stream. Safe from any thread; events arrive in the order
  /// they were sent.
  void Send(const std::string& event);

  /// Ends every stream and refuses new ones, then waits up to `wait` until
  /// the library has let go of them all (a page that stopped reading may
  /// never let its stream end). To be called before the daemon stops: the
  /// library must not be stopped with a suspended connection, and after
  /// Close none is, or will be, suspended.
  void Close(std::chrono::milliseconds wait);

  /// Streams the library still holds (a closed tab counts until an event
  /// or heartbeat written to it fails).
  std::size_t listener_count() const;

 private:
  struct Listener {
    ReloadChannel* channel = nullptr;
    std::mutex mu;
    MHD_Connection* connection = nullptr;
    std::string pending;     // bytes not yet handed to the library
    bool suspended = false;  // parked by ReadEvents; only Resume takes it back
    bool ending = false;     // end the stream once `pending` is out
    std::atomic<bool> gone{false};  // the library dropped the response
  };
  using Handle = std::shared_ptr<Listener>;

  static ssize_t ReadEvents(void* cls, std::uint64_t position, char* buffer, std::size_t max);
  static void DropListener(void* cls);
  static void Wake(Listener& listener);  // with listener.mu held

  static MHD_Result Refuse(MHD_Connection* connection, std::string_view why);

  const std::size_t max_listeners_;
  mutable std::mutex mu_;  // guards listeners_ and closed_
  std::condition_variable dropped_;  // a listener is gone
  std::vector<Handle> listeners_;
  bool closed_ = false;
  std::mutex send_mu_;  // keeps events in order
};

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_RELOAD_CHANNEL_H_
