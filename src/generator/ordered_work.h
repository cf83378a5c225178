// Work done ahead on other threads and handed out in order: item i is made
// by make(i) on any worker, and taken by one consumer as 0, 1, 2 and so on.
// Workers take `chunk` items at a time and hand them over together, so the
// threads meet once per chunk, not once per item. At most `ahead` items are
// made and not yet taken, so memory stays bounded however long the list.
#ifndef BRINDLEMARK_GENERATOR_ORDERED_WORK_H_
#define BRINDLEMARK_GENERATOR_ORDERED_WORK_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace bm {

template <typename T>
class OrderedWork {
 public:
  /// With no workers, Take makes each item itself on the calling thread.
  OrderedWork(int count, int workers, int chunk, int ahead, std::function<T(int)> make)
      : count_(count),
        chunk_(chunk < 1 ? 1 : chunk),
        ahead_((std::max(ahead, chunk_) + chunk_ - 1) / chunk_ * chunk_),
        make_(std::move(make)) {
    if (workers <= 0) return;
    slots_.resize(static_cast<std::size_t>(ahead_));
    for (int w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
  }
  /// Stops the workers once their item in progress is made, and waits.
  ~OrderedWork() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  /// Item `i`; items are taken in order, each once.
  T Take(int i) {
    if (threads_.empty()) return make_(i);
    std::optional<T>& slot = slots_[static_cast<std::size_t>(i % ahead_)];
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slot.has_value(); });
    T item = std::move(*slot);
    slot.reset();
    taken_ = i + 1;
    lock.unlock();
    // Workers claim whole chunks, so only the end of one makes room.
    if ((i + 1) % chunk_ == 0) room_.notify_all();
    return item;
  }

 private:
  void Work() {
    std::vector<T> made;
    for (;;) {
      int first, end;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] {
          return stop_ || next_ >= count_ || next_ + chunk_ <= taken_ + ahead_;
        });
        if (stop_ || next_ >= count_) return;
        first = next_;
        end = std::min(first + chunk_, count_);
        next_ = end;
      }
      made.clear();
      for (int i = first; i < end; ++i) made.push_back(make_(i));
      {
        std::lock_guard lock(mutex_);
        for (int i = first; i < end; ++i)
          slots_[static_cast<std::size_t>(i % ahead_)] = std::move(made[static_cast<std::size_t>(i - first)]);
      }
      ready_.notify_all();
    }
  }

  const int count_;
  const int chunk_;
  const int ahead_;
  const std::function<T(int)> make_;
  std::mutex mutex_;
  std::condition_variable ready_;  // an item was made
  std::condition_variable room_;   // an item was taken, or the work stops
  std::vector<std::optional<T>> slots_;
  int next_ = 0;   // the next item to make
  int taken_ = 0;  // items taken so far
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

/// Calls work(i) for each i from 0 to count - 1, on `threads` threads (the
/// calling one among them) in no particular order, and returns when all are
/// done. For work that is mostly waiting on the system, as looking at files.
template <typename Work>
void ParallelFor(int count, int threads, const Work& work) {
  constexpr int kChunk = 64;
  std::atomic<int> next = 0;
  const auto run = [&] {
    for (int first; (first = next.fetch_add(kChunk)) < count;)
      for (int i = first; i < std::min(first + kChunk, count); ++i) work(i);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && t * kChunk < count; ++t) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ORDERED_WORK_H_
