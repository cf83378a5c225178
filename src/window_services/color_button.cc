#include "window_services/color_button.h"

#include <QPainter>

#include "window_services/window_system.h"
#include "workspace/project_settings.h"

namespace bm {

ColorButton::ColorButton(WindowSystem& window_system, QWidget* parent)
    : QPushButton(parent), window_system_(window_system) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

bool ColorButton::setColor(std::int32_t color) {
  if (color < 0 || color > kMaxColor) return false;
  if (color == color_) return true;
  color_ = color;
  update();
  emit change();
  return true;
}

bool ColorButton::setColorText(const QString& text) {
  // Only spaces may surround the digits: "1 2" and tabs are refused.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  if (begin == end) return false;
  std::int32_t value = 0;
  for (qsizetype i = begin; i < end; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > kMaxColor) return false;  // also keeps long texts from overflowing
  }
  return setColor(value);
}

QColor ColorButton::ToQColor(std::int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void ColorButton::Pick() {
  if (const std::optional<std::int32_t> picked = window_system_.PickColor(window(), color_))
    setColor(*picked);
}

void ColorButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect swatch = rect().adjusted(4, 4, -5, -5);
  painter.fillRect(swatch, isEnabled() ? ToQColor(color_) : palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(swatch);
}

}  // namespace bm
