/*
 * Measures a window's client height by taking a visible menu bar off its height. A native menu bar
 * sits outside the window, so it is not subtracted.
 */
#include "window_services/window_units.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

namespace bm {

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

}  // namespace bm
