#include "ui/elastic_client.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace bm {

ElasticClient::ElasticClient(QSize design, QWidget* parent) : QWidget(parent), design_(design) {
  setMinimumSize(design);
  resize(design);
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
