// The main window's client area, laid out at fixed places, that grows with
// the window: each control is given a share of the width and height the
// client has beyond its designed size, to move by or to grow by. A client
// smaller than its design is not squeezed: the window shows it in a
// scrolling area instead.
#ifndef BRINDLEMARK_UI_ELASTIC_CLIENT_H_
#define BRINDLEMARK_UI_ELASTIC_CLIENT_H_

#include <QRect>
#include <QWidget>
#include <vector>

namespace bm {

/// What a control takes of the extra width (for left and width) and the
/// extra height (for top and height), each from 0 to 1.
struct ExtraShare {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

class ElasticClient : public QWidget {
 public:
  /// A client of `design` size, its smallest.
  ElasticClient(QSize design, QWidget* parent);

  /// Makes the design `factor` times as wide and as high, and moves and
  /// sizes the controls on it to match: its children, and the children of
  /// those that are frames (QGroupBox). To be called before Stretch.
  void Grow(QSizeF factor);

  /// From now on `control` stands where it stands now, plus `share` of
  /// whatever the client has beyond its design. A control inside another
  /// takes its share of the client's extra too, within its parent.
  void Stretch(QWidget* control, ExtraShare share);

  QSize design() const { return design_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect designed;
    ExtraShare share;
  };
  void Apply();

  QSize design_;
  std::vector<Entry> entries_;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_ELASTIC_CLIENT_H_
