// Small helpers the main window builds its controls with: named labels,
// buttons, picture buttons and menu items at fixed places, a label for
// folder paths, a font that keeps every caption whole, and a busy cursor.
#ifndef BRINDLEMARK_UI_WIDGET_FACTORY_H_
#define BRINDLEMARK_UI_WIDGET_FACTORY_H_

#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QStyle>
#include <string_view>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace bm {

/// A label that shows a folder path on up to two lines, breaking anywhere
/// when a name is longer than a line. Its text is the path exactly.
class PathLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent);
QPushButton* MakeButton(std::string_view name, const QString& text, const QRect& geometry,
                        QWidget* parent);
/// A button with a picture above its caption.
QToolButton* MakePictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                               const QRect& geometry, QWidget* parent);
QAction* MakeAction(const char* name, const QString& text, QMenu* menu,
                    const QKeySequence& shortcut = {});

/// The controls have fixed sizes; where the system's font is larger than the
/// one they were sized for, gives `client` a smaller one that keeps every
/// caption of `captioned` whole.
void FitFontToCaptions(QWidget* client, const QList<QWidget*>& captioned);

/// Shows the busy cursor while it lives.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_WIDGET_FACTORY_H_
