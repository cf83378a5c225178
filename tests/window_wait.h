// Waiting in a window test for what a worker thread hands back to the
// window: WaitUntil with the window's events handled between the checks.
#ifndef BRINDLEMARK_TESTS_WINDOW_WAIT_H_
#define BRINDLEMARK_TESTS_WINDOW_WAIT_H_

#include <QTest>
#include <QWidget>
#include <QWindow>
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

/// True once `widget`'s window is shown on the screen (exposed), as
/// QTest::qWaitForWindowExposed, through WaitWithEvents.
inline bool WaitForExposed(QWidget* widget) {
  return WaitWithEvents([widget] {
    const QWindow* window = widget->window()->windowHandle();
    return window && window->isExposed();
  });
}

/// True once `widget`'s window is the active window, as
/// QTest::qWaitForWindowActive, through WaitWithEvents.
inline bool WaitForActive(QWidget* widget) {
  return WaitWithEvents([widget] {
    const QWindow* window = widget->window()->windowHandle();
    return window && window->isExposed() && widget->window()->isActiveWindow();
  });
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_WINDOW_WAIT_H_
