// Waiting in a window test for what a worker thread hands back to the
// window: WaitUntil with the window's events handled between the checks.
#ifndef BRINDLEMARK_TESTS_WINDOW_WAIT_H_
#define BRINDLEMARK_TESTS_WINDOW_WAIT_H_

#include <QTest>
#include <chrono>

#include "tests/wait_until.h"

namespace bm::testing {

/// True once `condition()` holds, checked every 5 ms while the window's
/// events go on; false when it still does not after `limit`.
template <typename Condition>
bool WaitWithEvents(Condition condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return WaitUntil(condition, limit, std::chrono::milliseconds(5),
                   [](std::chrono::milliseconds step) { QTest::qWait(static_cast<int>(step.count())); });
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_WINDOW_WAIT_H_
