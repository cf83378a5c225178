/*
 * Opens windows where the user last left them and records where they were on closing, storing each
 * rectangle in the user's settings under "windows/<key>/geometry". PlaceWindow uses the stored
 * client rectangle, or else the preferred size centred on the screen. Either way FitInto adds the
 * frame margins, clamps the frame with FitWithin and then resizes and moves the window.
 * RememberPlacement stores the normal geometry for the next PlaceWindow.
 */
#include "window_services/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace bm {
namespace {

QSettings UserSettings() { return QSettings("Brindlemark", "Brindlemark"); }

QString SettingOf(const QString& key) { return "windows/" + key + "/geometry"; }

// Tries the screen under `near`, then the window's own screen, then the primary screen. With no
// screen at all it returns an empty rectangle, and FitInto then leaves the window as it is.
QRect AvailableArea(const QWidget* window, QPoint near) {
  const QScreen* screen = QGuiApplication::screenAt(near);
  if (!screen) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frame's margins around the window's client rectangle: nothing is
// known of them before the window system has framed the window.
QMargins FrameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// Sets the window's client rectangle so that its frame fits within `area`.
void FitInto(QWidget* window, QRect inner, const QRect& area) {
  if (area.isEmpty()) return;
  const QMargins margins = FrameMargins(window);
  const QRect frame = FitWithin(inner.marginsAdded(margins), area);
  inner = frame.marginsRemoved(margins);
  // Where the area is smaller than the margins, the client rectangle left over can be empty or
  // negative, so its size is kept at 1x1 at least.
  window->resize(inner.size().expandedTo(QSize(1, 1)));
  // QWidget::move places the frame's top-left corner, so the frame's corner is used here, not the
  // client's.
  window->move(frame.topLeft());
}

}  // namespace

QRect FitWithin(QRect frame, const QRect& screen) {
  frame.setWidth(std::min(frame.width(), screen.width()));
  frame.setHeight(std::min(frame.height(), screen.height()));
  // right() is left + width - 1, hence the + 1. For a 1920-wide screen at 0 and an 800-wide frame
  // at 1500, left becomes 1120. The width was shrunk above, so the clamp's low bound never exceeds
  // its high bound.
  frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), screen.top(), screen.bottom() + 1 - frame.height()));
  return frame;
}

void PlaceWindow(QWidget* window, const QString& key, QSize preferred) {
  const QRect kept = UserSettings().value(SettingOf(key)).toRect();
  // A key that was never stored gives an invalid rectangle, which falls through to the centred
  // placement.
  if (kept.isValid()) {
    FitInto(window, kept, AvailableArea(window, kept.center()));
    return;
  }
  const QRect area = AvailableArea(window, window->geometry().center());
  QRect inner(QPoint(0, 0), preferred);
  inner.moveCenter(area.center());
  FitInto(window, inner, area);
}

void RememberPlacement(const QWidget* window, const QString& key) {
  // A maximised or full-screen window keeps its restored size, so that the next start opens it in
  // a normal state.
  const QRect normal = window->isMaximized() || window->isFullScreen()
                           ? window->normalGeometry()
                           : window->geometry();
  if (normal.isValid()) UserSettings().setValue(SettingOf(key), normal);
}

}  // namespace bm
