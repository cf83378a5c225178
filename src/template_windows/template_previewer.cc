/*
 * Makes previews on a single worker thread that the first Ask starts. Ask numbers each request and
 * puts it in the one waiting slot, replacing a request not yet started. The worker empties the
 * slot under the mutex, builds the page outside it, and posts the result back to the object's
 * thread, where Deliver drops any result that is no longer the newest.
 */
#include "template_windows/template_previewer.h"

#include <utility>

#include "generator/preview.h"

namespace bm {

TemplatePreviewer::TemplatePreviewer(Done done) : done_(std::move(done)) {}

TemplatePreviewer::~TemplatePreviewer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    // Stop is set and the waiting request dropped under the lock, so the worker cannot start a
    // request after the destructor has begun.
    waiting_.reset();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // A result the worker queued for this object is dropped with it.
}

void TemplatePreviewer::Ask(Request request) {
  ++asked_;
  {
    std::lock_guard lock(mutex_);
    waiting_.emplace(asked_, std::move(request));
  }
  wake_.notify_all();
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void TemplatePreviewer::Work() {
  for (;;) {
    std::optional<std::pair<std::uint64_t, Request>> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
      // Stop is checked first, so a worker woken by the destructor returns even if a request is
      // waiting.
      if (stop_) return;
      next = std::move(waiting_);
      waiting_.reset();
    }
    const auto& [id, request] = *next;
    Result result;
    result.page = PreviewPage(request.workspace, request.kind, request.templateBytes,
                              request.settings, &result.outcome);
    // A queued call with this object as context runs Deliver on the object's thread, and Qt drops
    // the call if the object is already gone.
    QMetaObject::invokeMethod(
        this, [this, id = id, result = std::move(result)] { Deliver(id, result); },
        Qt::QueuedConnection);
  }
}

void TemplatePreviewer::Deliver(std::uint64_t id, const Result& result) {
  // Example: requests 1, 2 and 3 are asked while 1 is built. Request 2 is replaced in the slot
  // before it starts, and 1's result is dropped because asked_ is 3, so only 3's result reaches
  // done_.
  if (id != asked_) return;  // a newer request's result is to come
  delivered_ = id;
  done_(result);
}

}  // namespace bm
