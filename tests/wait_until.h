// Waiting in a test for what another thread or process does: the condition
// is checked every `step` until it holds or `limit` has passed.
#ifndef BRINDLEMARK_TESTS_WAIT_UNTIL_H_
#define BRINDLEMARK_TESTS_WAIT_UNTIL_H_

#include <chrono>
#include <thread>

namespace bm::testing {

/// True once `condition()` holds; false when it still does not after
/// `limit`. Between the checks `pause(step)` runs: a window test passes one
/// that handles the window's events meanwhile (QTest::qWait), so what the
/// window waits for can arrive.
template <typename Condition, typename Pause>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step, Pause pause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pause(step);
  }
  return true;
}

/// As above, sleeping between the checks.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
  return WaitUntil(condition, limit, step,
                   [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_WAIT_UNTIL_H_
