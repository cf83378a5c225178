// Measures of windows in the units their layouts are written in.
//
// Windows are laid out in twips, 1/1440 inch: 15 twips are one pixel at 96
// dots per inch. Qt's pixels are device-independent, so a layout given in
// twips keeps its size on high-DPI screens, where Qt scales it.
#ifndef BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_
#define BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_

#include <QRect>
#include <optional>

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

/// The scale units a window can measure in, by their usual codes.
enum class ScaleUnit {
  kUser = 0,  // user-defined: the client area's height is a number the window chose
  kTwips = 1,
  kPoints = 2,
  kPixels = 3,
  kCharacters = 4,  // 240 twips high
  kInches = 5,
  kMillimetres = 6,
  kCentimetres = 7,
};

/// A window's own scale: its unit and, for a user-defined scale, the height
/// of its client area in that scale.
struct WindowScale {
  ScaleUnit unit = ScaleUnit::kTwips;
  double userHeight = 0;
};

/// Twips in one unit, measured vertically. Not for kUser.
double TwipsPer(ScaleUnit unit);

/// The height of a window's frame, title bar and menu bar, from its outer
/// and client heights in pixels, in `unit` (the window's own unit when none
/// is given). In a user-defined scale the height is converted through the
/// client area; a client area of no height (a minimised window) gives 0.
float NonClientHeight(int outerHeightPx, int clientHeightPx, const WindowScale& scale,
                      std::optional<ScaleUnit> unit = std::nullopt);

/// The same for a window: its outer height is its frame's, its client area
/// what lies below its menu bar (nothing while it is minimised).
float NonClientHeight(const QWidget& window, std::optional<ScaleUnit> unit = std::nullopt,
                      const WindowScale& scale = {});

/// The height in pixels of a window's client area: below its menu bar, and
/// 0 while the window is minimised.
int ClientHeight(const QWidget& window);

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_WINDOW_UNITS_H_
