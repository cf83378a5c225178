// Where a window opens: wholly on its screen, at the size and place the
// user last gave it (kept in the user's settings), or at its designed size
// centred on the screen.
#ifndef BRINDLEMARK_WINDOW_SERVICES_WINDOW_PLACEMENT_H_
#define BRINDLEMARK_WINDOW_SERVICES_WINDOW_PLACEMENT_H_

#include <QRect>
#include <QString>

class QWidget;

namespace bm {

/// `frame` (a window's outer rectangle, its title bar included) moved and,
/// where it is larger, shrunk so that it lies wholly within `screen`.
QRect FitWithin(QRect frame, const QRect& screen);

/// Places `window` before its first showing: the size and place kept under
/// `key` when the window was last closed, else `preferred` centred on its
/// screen; either way wholly within the screen's available area.
void PlaceWindow(QWidget* window, const QString& key, QSize preferred);

/// Keeps the size and place of `window` under `key` for PlaceWindow.
void RememberPlacement(const QWidget* window, const QString& key);

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_WINDOW_PLACEMENT_H_
