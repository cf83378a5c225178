// Waiting in a test for what another thread or process does: the condition
// is checked every `step` until it holds or `limit` has passed.
#ifndef BRINDLEMARK_TESTS_WAIT_UNTIL_H_
#define BRINDLEMARK_TESTS_WAIT_UNTIL_H_

#include <chrono>
#include <thread>

namespace bm::testing {

/// True once `condition()` holds; false when it still does not after `limit`.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_WAIT_UNTIL_H_
