// Measures of windows in the units their layouts are written in.
//
// Windows are laid out in twips, 1/1440 inch: 15 twips are one pixel at 96
// dots per inch. Qt's pixels are device-independent, so a layout given in
// twips keeps its size on high-DPI screens, where Qt scales it.
#ifndef BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_
#define BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_

#include <QRect>

class QWidget;

namespace bm {

inline constexpr int kTwipsPerPixel = 15;

/// Pixels for a length in twips, rounded to the nearest pixel.
constexpr int Px(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

/// A control's place and size given in twips, in pixels.
inline QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

/// The height in pixels of a window's client area: below its menu bar, and
/// 0 while the window is minimised.
int ClientHeight(const QWidget& window);

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_
