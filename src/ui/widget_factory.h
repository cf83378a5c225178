// Small helpers the main window builds its controls with: named labels,
// buttons, picture buttons and menu items at fixed places, a label for
// folder paths, a font that keeps every caption whole, and a busy cursor.
#ifndef BRINDLEMARK_UI_WIDGET_FACTORY_H_
#define BRINDLEMARK_UI_WIDGET_FACTORY_H_

#include <QIcon>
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

/// A label that shows a folder path on one line, elided in the middle when
/// it is longer than the label; its text is the path exactly.
class PathLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent);
QPushButton* MakeButton(std::string_view name, const QString& text, const QRect& geometry,
                        QWidget* parent);
/// The pictures of the picture buttons, each drawn in the palette's button
/// text colour where the desktop's icon theme has none.
enum class Picture { kStart, kExit, kOpenFolder, kBrowse };

/// The icon theme's picture, or one drawn in `palette`'s button text colour,
/// so that it shows under a light and a dark style alike.
QIcon PictureIcon(Picture picture, const QPalette& palette);

/// A button with a picture above its caption; the picture follows the
/// button's palette.
QToolButton* MakePictureButton(const char* name, const QString& text, Picture picture,
                               const QRect& geometry, QWidget* parent);
QAction* MakeAction(const char* name, const QString& text, QMenu* menu,
                    const QKeySequence& shortcut = {});

/// The controls have fixed sizes; where the system's font is larger than the
/// one they were sized for, gives `client` a smaller one that keeps every
/// caption of `captioned` whole.
void FitFontToCaptions(QWidget* client, const QList<QWidget*>& captioned);

/// How much wider and taller than designed the controls of `shown` must be
/// for what they show to show whole under the style in use, where a
/// smaller font could not make it fit: a style sheet's padding, a font the
/// style sheet keeps. Captions are measured on one line (a label's, a check
/// box's, a button's) and a colour button by the swatch it needs; heights
/// count for labels, check boxes and the swatch (a button's caption is
/// drawn whole in a lower button). Each factor is 1 where the design has
/// room.
QSizeF GrowthToFit(const QList<QWidget*>& shown);

/// `text` as word-wrapped in a label with `label`'s font and contents
/// room: whole when it fits, else cut after the last word that fits, with
/// "..." after it.
QString FitWrapped(const QLabel& label, const QString& text);

/// Places the controls of one row from `left` to `right` (pixels in their
/// parent), in order: each label and check box as wide as its caption needs,
/// every other control as wide as it is, and the room left over shared out
/// evenly between them, so no two touch.
void SpreadAcross(const QList<QWidget*>& row, int left, int right);

/// The width SpreadAcross needs to place `row` with at least `gap` pixels
/// between its controls.
int RowWidthNeeded(const QList<QWidget*>& row, int gap);

/// Gives a label or check box the top and height of the field it names, its
/// caption centred in that height, so the caption shares the field's
/// baseline.
void AlignWithField(QWidget* caption, const QWidget* field);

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
