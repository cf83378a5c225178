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

}  // namespace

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

void SpreadAcross(const QList<QWidget*>& row, int left, int right) {
  QList<int> widths;
  int total = 0;
  for (const QWidget* widget : row) {
    const bool captioned = qobject_cast<const QLabel*>(widget) ||
                           qobject_cast<const QCheckBox*>(widget);
    widths << (captioned ? widget->sizeHint().width() : widget->width());
    total += widths.back();
  }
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

// A button with a picture above its caption.
QToolButton* MakePictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                               const QRect& geometry, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setIcon(parent->style()->standardIcon(icon));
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
