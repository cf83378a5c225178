#include "window_services/window_units.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

namespace bm {

double TwipsPer(ScaleUnit unit) {
  switch (unit) {
    case ScaleUnit::kUser:
    case ScaleUnit::kTwips:
      return 1;
    case ScaleUnit::kPoints:
      return 20;
    case ScaleUnit::kPixels:
      return kTwipsPerPixel;
    case ScaleUnit::kCharacters:
      return 240;
    case ScaleUnit::kInches:
      return 1440;
    case ScaleUnit::kMillimetres:
      return 1440 / 25.4;
    case ScaleUnit::kCentimetres:
      return 1440 / 2.54;
  }
  return 1;
}

float NonClientHeight(int outerHeightPx, int clientHeightPx, const WindowScale& scale,
                      std::optional<ScaleUnit> unit) {
  const ScaleUnit u = unit.value_or(scale.unit);
  // A user-defined scale is worked out in twips first.
  const ScaleUnit t = u == ScaleUnit::kUser ? ScaleUnit::kTwips : u;
  const double outer_twips = double(outerHeightPx) * kTwipsPerPixel;
  const double client_twips = double(clientHeightPx) * kTwipsPerPixel;
  double h = (outer_twips - client_twips) / TwipsPer(t);
  if (u == ScaleUnit::kUser) {
    // Twips to user units, by the client area's height in both; a client
    // area of no height gives no measure to convert by.
    if (client_twips <= 0) return 0;
    h = h * scale.userHeight / client_twips;
  }
  return static_cast<float>(h);
}

int ClientHeight(const QWidget& window) {
  if (window.isMinimized()) return 0;
  int height = window.height();
  if (const auto* main = qobject_cast<const QMainWindow*>(&window)) {
    const QWidget* menu = main->menuWidget();
    const auto* bar = qobject_cast<const QMenuBar*>(menu);
    if (menu && menu->isVisible() && !(bar && bar->isNativeMenuBar())) height -= menu->height();
  }
  return std::max(height, 0);
}

float NonClientHeight(const QWidget& window, std::optional<ScaleUnit> unit,
                      const WindowScale& scale) {
  return NonClientHeight(window.frameGeometry().height(), ClientHeight(window), scale, unit);
}

}  // namespace bm
