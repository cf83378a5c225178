#include "ui/widget_factory.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "window_services/color_button.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// A caption as shown: "&" marks an access key and "&&" shows one "&".
QString ShownCaption(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// The room a control's caption needs beside its text: a check box's box, a
// button's margins.
int CaptionExtra(const QWidget* widget) {
  if (qobject_cast<const QCheckBox*>(widget)) {
    return widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
           widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) + 2;
  }
  if (qobject_cast<const QAbstractButton*>(widget)) return 8;
  return 0;
}

bool CaptionsFit(const QList<QWidget*>& widgets, const QFont& font) {
  const QFontMetrics metrics(font);
  for (const QWidget* widget : widgets) {
    QString caption;
    if (auto* label = qobject_cast<const QLabel*>(widget))
      caption = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
      caption = button->text();
    const int needed = metrics.horizontalAdvance(ShownCaption(caption)) + CaptionExtra(widget);
    if (needed > widget->width()) return false;
  }
  return true;
}

// The size `widget` needs for what it shows to show whole; 0 for a length
// that does not count.
QSize NeededSize(const QWidget* widget) {
  if (auto* color = qobject_cast<const ColorButton*>(widget)) return color->roomNeeded();
  if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget))
    return widget->sizeHint();
  if (auto* tool = qobject_cast<const QToolButton*>(widget)) {
    // Its size hint has room for a space on either side of the caption,
    // which the caption does not need to show whole.
    return QSize(tool->sizeHint().width() - 2 * tool->fontMetrics().horizontalAdvance(u' '), 0);
  }
  if (qobject_cast<const QAbstractButton*>(widget)) return QSize(widget->sizeHint().width(), 0);
  return {};
}

}  // namespace

QSizeF GrowthToFit(const QList<QWidget*>& shown) {
  QSizeF growth(1, 1);
  for (const QWidget* widget : shown) {
    const QSize needed = NeededSize(widget);
    if (widget->width() > 0)
      growth.setWidth(std::max(growth.width(), double(needed.width()) / widget->width()));
    if (widget->height() > 0)
      growth.setHeight(std::max(growth.height(), double(needed.height()) / widget->height()));
  }
  return growth;
}

QString FitWrapped(const QLabel& label, const QString& text) {
  const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                   -label.margin(), -label.margin());
  const auto fits = [&](const QString& shown) {
    return label.fontMetrics()
               .boundingRect(QRect(0, 0, room.width(), 0), Qt::TextWordWrap, shown)
               .height() <= room.height();
  };
  if (fits(text)) return text;
  QString cut = text;
  while (!cut.isEmpty()) {
    const qsizetype space = cut.lastIndexOf(u' ');
    cut.truncate(std::max<qsizetype>(space, 0));
    if (fits(cut + "...")) return cut + "...";
  }
  return "...";
}

void FitFontToCaptions(QWidget* client, const QList<QWidget*>& captioned) {
  QFont font = client->font();
  const qreal smallest = 7.0;
  while (font.pointSizeF() > smallest && !CaptionsFit(captioned, font))
    font.setPointSizeF(std::max(smallest, font.pointSizeF() - 0.5));
  client->setFont(font);
}

void PathLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

namespace {

// The width of each control of a row as SpreadAcross places it.
QList<int> RowWidths(const QList<QWidget*>& row) {
  QList<int> widths;
  for (const QWidget* widget : row) {
    const bool captioned = qobject_cast<const QLabel*>(widget) ||
                           qobject_cast<const QCheckBox*>(widget);
    widths << (captioned ? widget->sizeHint().width() : widget->width());
  }
  return widths;
}

}  // namespace

int RowWidthNeeded(const QList<QWidget*>& row, int gap) {
  int total = std::max<int>(0, static_cast<int>(row.size()) - 1) * gap;
  for (const int width : RowWidths(row)) total += width;
  return total;
}

void SpreadAcross(const QList<QWidget*>& row, int left, int right) {
  const QList<int> widths = RowWidths(row);
  int total = 0;
  for (const int width : widths) total += width;
  const int gaps = static_cast<int>(row.size()) - 1;
  const int spare = std::max(0, right - left - total);
  int x = left;
  for (qsizetype i = 0; i < row.size(); ++i) {
    QWidget* widget = row[i];
    widget->setGeometry(x, widget->y(), widths[i], widget->height());
    // The spare pixels that do not divide evenly go to the first gaps.
    x += widths[i] + (gaps > 0 ? spare / gaps + (i < spare % gaps ? 1 : 0) : 0);
  }
}

void AlignWithField(QWidget* caption, const QWidget* field) {
  caption->setGeometry(caption->x(), field->y(), caption->width(), field->height());
  if (auto* label = qobject_cast<QLabel*>(caption))
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  return label;
}

QPushButton* MakeButton(std::string_view name, const QString& text, const QRect& geometry,
                        QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(FromAscii(name));
  button->setAutoDefault(false);
  button->setGeometry(geometry);
  return button;
}

namespace {

// A tool button whose picture is drawn again when its palette changes.
class PictureButton : public QToolButton {
 public:
  PictureButton(Picture picture, QWidget* parent) : QToolButton(parent), picture_(picture) {
    setIcon(PictureIcon(picture_, palette()));
  }

 protected:
  void changeEvent(QEvent* event) override {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
      setIcon(PictureIcon(picture_, palette()));
  }

 private:
  Picture picture_;
};

// Draws `picture` in `color` on a 20 x 20 square.
void DrawPicture(QPainter& painter, Picture picture, const QColor& color) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  switch (picture) {
    case Picture::kStart:
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)}));
      break;
    case Picture::kExit:
      painter.drawLine(QPointF(5, 5), QPointF(15, 15));
      painter.drawLine(QPointF(15, 5), QPointF(5, 15));
      break;
    case Picture::kOpenFolder:
      painter.drawPolyline(QPolygonF({QPointF(2, 16), QPointF(2, 4), QPointF(7, 4), QPointF(9, 6),
                                      QPointF(16, 6), QPointF(16, 9)}));
      painter.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(5, 9), QPointF(18, 9), QPointF(15, 16)}));
      break;
    case Picture::kBrowse:
      painter.drawEllipse(QPointF(8.5, 8.5), 5, 5);
      painter.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
      break;
  }
}

const char* ThemeName(Picture picture) {
  switch (picture) {
    case Picture::kStart:
      return "media-playback-start";
    case Picture::kExit:
      return "application-exit";
    case Picture::kOpenFolder:
      return "folder-open";
    case Picture::kBrowse:
      return "system-search";
  }
  return "";
}

}  // namespace

QIcon PictureIcon(Picture picture, const QPalette& palette) {
  QIcon drawn;
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
    const QColor color = palette.color(
        mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    for (const int scale : {1, 2}) {
      QPixmap pixmap(20 * scale, 20 * scale);
      pixmap.setDevicePixelRatio(scale);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      DrawPicture(painter, picture, color);
      painter.end();
      drawn.addPixmap(pixmap, mode);
    }
  }
  return QIcon::fromTheme(ThemeName(picture), drawn);
}

// A button with a picture above its caption.
QToolButton* MakePictureButton(const char* name, const QString& text, Picture picture,
                               const QRect& geometry, QWidget* parent) {
  auto* button = new PictureButton(picture, parent);
  button->setObjectName(name);
  button->setText(text);
  button->setIconSize(QSize(20, 20));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setGeometry(geometry);
  return button;
}

QAction* MakeAction(const char* name, const QString& text, QMenu* menu,
                    const QKeySequence& shortcut) {
  QAction* action = menu->addAction(text);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  return action;
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace bm
