#include "window_services/color_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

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

namespace {

// The swatch keeps this far from the edges of the button's contents.
constexpr int kSwatchInset = 1;
constexpr QSize kSmallestSwatch(16, 4);

// The part of `button`'s rect its style keeps for its contents.
QRect ContentsOf(const QPushButton& button, const QStyleOptionButton& option) {
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

}  // namespace

QRect ColorButton::swatchRect() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  // drawRect's outline takes one pixel more to the right and below.
  return ContentsOf(*this, option)
      .adjusted(kSwatchInset, kSwatchInset, -kSwatchInset - 1, -kSwatchInset - 1);
}

QSize ColorButton::roomNeeded() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QSize contents = ContentsOf(*this, option).size();
  return size() - contents + kSmallestSwatch + QSize(2 * kSwatchInset + 1, 2 * kSwatchInset + 1);
}

void ColorButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect swatch = swatchRect();
  painter.fillRect(swatch, isEnabled() ? ToQColor(color_) : palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(swatch);
}

}  // namespace bm
