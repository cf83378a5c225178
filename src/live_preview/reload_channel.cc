#include "live_preview/reload_channel.h"

#include <algorithm>
#include <cstring>

#include "live_preview/microhttpd_library.h"

namespace bm {

MHD_Result ReloadChannel::Open(MHD_Connection* connection, std::string first_event) {
  auto listener = std::make_shared<Listener>();
  listener->channel = this;
  listener->connection = connection;
  listener->pending = std::move(first_event);
  {
    std::lock_guard lock(mu_);
    if (closed_) return Refuse(connection, "The preview is stopping.\n");
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const Handle& h) { return h->gone.load(); }),
                     listeners_.end());
    if (listeners_.size() >= max_listeners_)
      return Refuse(connection, "Too many pages are listening for reloads.\n");
    listeners_.push_back(listener);
  }
  // The response owns one reference; DropListener gives it back.
  MHD_Response* response = Mhd().create_response_from_callback(
      MHD_SIZE_UNKNOWN, 1024, &ReadEvents, new Handle(listener), &DropListener);
  if (response == nullptr) {
    listener->gone = true;
    return MHD_NO;
  }
  Mhd().add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
  Mhd().add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  const MHD_Result queued = Mhd().queue_response(connection, MHD_HTTP_OK, response);
  Mhd().destroy_response(response);
  return queued;
}

MHD_Result ReloadChannel::Refuse(MHD_Connection* connection, std::string_view why) {
  MHD_Response* response = Mhd().create_response_from_buffer(
      why.size(), const_cast<char*>(why.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  Mhd().add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
  // The connection is not kept for another request: a page refused holds
  // none while it waits to ask again.
  Mhd().add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = Mhd().queue_response(connection, MHD_HTTP_SERVICE_UNAVAILABLE, response);
  Mhd().destroy_response(response);
  return queued;
}

// On the library's thread, whenever the connection can take more bytes.
ssize_t ReloadChannel::ReadEvents(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  Listener& listener = **static_cast<Handle*>(cls);
  std::lock_guard lock(listener.mu);
  if (!listener.pending.empty()) {
    const std::size_t size = std::min(max, listener.pending.size());
    std::memcpy(buffer, listener.pending.data(), size);
    listener.pending.erase(0, size);
    return static_cast<ssize_t>(size);
  }
  if (listener.ending) return MHD_CONTENT_READER_END_OF_STREAM;
  // Nothing to say: park the connection until Wake. Returning 0 is only
  // allowed together with suspending, which keeps the library from asking
  // again in a busy loop.
  listener.suspended = true;
  Mhd().suspend_connection(listener.connection);
  return 0;
}

void ReloadChannel::DropListener(void* cls) {
  Handle* handle = static_cast<Handle*>(cls);
  ReloadChannel& channel = *(*handle)->channel;
  {
    std::lock_guard lock(channel.mu_);
    (*handle)->gone = true;
  }
  channel.dropped_.notify_all();
  delete handle;
}

void ReloadChannel::Wake(Listener& listener) {
  // Only a connection parked by ReadEvents is resumed (resuming any other
  // is undefined), and a parked one cannot be closed by the library
  // meanwhile, so `connection` is alive here.
  if (!listener.suspended) return;
  listener.suspended = false;
  Mhd().resume_connection(listener.connection);
}

void ReloadChannel::Send(const std::string& event) {
  std::lock_guard order(send_mu_);
  std::vector<Handle> listeners;
  {
    std::lock_guard lock(mu_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const Handle& h) { return h->gone.load(); }),
                     listeners_.end());
    listeners = listeners_;
  }
  for (const Handle& listener : listeners) {
    std::lock_guard lock(listener->mu);
    if (listener->gone || listener->ending) continue;
    // A page that stopped reading gets no more than a few events queued:
    // its connection is dropped instead of growing without end.
    if (listener->pending.size() > 64 * 1024) listener->ending = true;
    else listener->pending += event;
    Wake(*listener);
  }
}

void ReloadChannel::Close(std::chrono::milliseconds wait) {
  std::vector<Handle> listeners;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    listeners.swap(listeners_);
  }
  for (const Handle& listener : listeners) {
    std::lock_guard lock(listener->mu);
    listener->ending = true;
    Wake(*listener);
  }
  std::unique_lock lock(mu_);
  dropped_.wait_for(lock, wait, [&] {
    return std::all_of(listeners.begin(), listeners.end(),
                       [](const Handle& h) { return h->gone.load(); });
  });
}

std::size_t ReloadChannel::listener_count() const {
  std::lock_guard lock(mu_);
  return static_cast<std::size_t>(std::count_if(
      listeners_.begin(), listeners_.end(), [](const Handle& h) { return !h->gone.load(); }));
}

}  // namespace bm
