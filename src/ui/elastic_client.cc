/*
 * Grow scales the designed positions of the client's controls once. Stretch then records each
 * control's current geometry together with its share. Apply runs after every Stretch and on every
 * resize; it places each recorded control at its designed geometry plus its shares of the width
 * and height beyond the design.
 */
#include "ui/elastic_client.h"

#include <QGroupBox>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace bm {

ElasticClient::ElasticClient(QSize design, QWidget* parent) : QWidget(parent), design_(design) {
  setMinimumSize(design);
  resize(design);
}

void ElasticClient::Grow(QSizeF factor) {
  // Edges are scaled, not sizes, so controls that met still meet.
  const auto scaled = [&](const QRect& r) {
    const int left = std::lround(r.left() * factor.width());
    const int top = std::lround(r.top() * factor.height());
    const int right = std::lround((r.x() + r.width()) * factor.width());
    const int bottom = std::lround((r.y() + r.height()) * factor.height());
    return QRect(left, top, right - left, bottom - top);
  };
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    control->setGeometry(scaled(control->geometry()));
    // Only one level inside frames is scaled; controls nested deeper keep their geometry.
    if (!qobject_cast<QGroupBox*>(control)) continue;
    for (QWidget* inside : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      inside->setGeometry(scaled(inside->geometry()));
  }
  design_ = scaled(QRect(QPoint(0, 0), design_)).size();
  setMinimumSize(design_);
  resize(design_);
}

void ElasticClient::Stretch(QWidget* control, ExtraShare share) {
  entries_.push_back({control, control->geometry(), share});
  Apply();
}

void ElasticClient::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Apply();
}

void ElasticClient::Apply() {
  const int extra_width = std::max(0, width() - design_.width());
  const int extra_height = std::max(0, height() - design_.height());
  const auto part = [](int extra, double share) {
    return static_cast<int>(std::lround(extra * share));
  };
  for (const Entry& entry : entries_) {
    const QRect& d = entry.designed;
    const ExtraShare& s = entry.share;
    entry.control->setGeometry(d.x() + part(extra_width, s.left), d.y() + part(extra_height, s.top),
                               d.width() + part(extra_width, s.width),
                               d.height() + part(extra_height, s.height));
  }
}

}  // namespace bm
