// Controls whose notifications follow the program's rules rather than Qt's.
//
// When the program sets a control's value, the control's own handling runs
// at once, exactly as for the user:
//  - setting the selected position of a list box raises its click(), also
//    when that row was selected already; emptying the list raises nothing;
//  - ticking or unticking a check box raises its click() when the state changes;
//  - setting the text of a text box or an editable combo box raises its
//    change() when the text changes;
//  - selecting a combo box row raises its click(), not its change().
// Qt's own signals differ in places (see the notes in each class); windows
// connect to these signals only.
#ifndef BRINDLEMARK_WINDOW_SERVICES_CONTROLS_H_
#define BRINDLEMARK_WINDOW_SERVICES_CONTROLS_H_

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace bm {

/// A list box. With sorted on, rows stand in the template lists' order
/// (CaseBlindLess over the names' bytes) whatever order they are added in.
/// The selected position is the selected row, not Qt's current row (which
/// moves by itself when the list gets the focus). The user selects by
/// clicking a row or with the keys; clicking below the rows or Ctrl+clicking
/// the selected row keeps the selection, and click() follows every change.
class ListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBox(QWidget* parent = nullptr);

  /// Turning sorting on puts the rows already there in order.
  void setSorted(bool sorted);
  /// Adds a row, at its sorted place when sorted; raises nothing.
  void addRow(const QString& text);
  /// Removes every row: nothing selected, no click().
  void clearRows();
  /// The selected row, -1 when none.
  int selectedPosition() const;
  /// The text of the selected row, empty when none.
  QString selectedText() const;
  /// Selects `row` (-1 or out of range: none) and raises click().
  void setSelectedPosition(int row);

 signals:
  void click();
  void doubleClick();

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool sorted_ = false;
  bool setting_ = false;  // the program is changing the selection
};

/// A check box whose click() follows every change of its state, by the
/// user or by the program (setValue, and setChecked too). Note that click()
/// here is the notification: it hides QAbstractButton::click().
class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(const QString& text, QWidget* parent = nullptr);
  /// Sets the tick; raises click() when the state changes.
  void setValue(bool ticked) { setChecked(ticked); }

 signals:
  void click();
};

/// A one-line text box without a length limit. change() follows every
/// change of the text, typed or set; gotFocus() follows Qt's own focus
/// handling, so a handler can place the caret.
class TextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextBox(QWidget* parent = nullptr);

 signals:
  void change();
  void gotFocus();

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

/// A combo box, editable or a fixed drop-down list.
///  - Picking a row (user or program) sets the text to the row's caption and
///    raises click(), not change().
///  - Editable: any change of the text, typed or set, leaves no row selected
///    (position -1), also when the text equals a row's caption, and raises
///    change(). Typed text is never added as a row and never completed.
///  - Fixed: setting the text to a row's caption selects that row.
///  - Adding rows changes neither the text nor the selected row, and raises
///    nothing (Qt would select the first row added to an empty box).
class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(bool editable, QWidget* parent = nullptr);

  /// The selected row, -1 when none (editable: after any text change).
  int selectedRow() const { return isEditable() ? selected_row_ : currentIndex(); }
  /// Selects `row` (-1: none, which empties an editable box's text) and raises click().
  void setSelectedRow(int row);
  /// The text shown.
  QString text() const { return currentText(); }
  /// Editable: sets the text (raising change() when it differs) and selects
  /// no row. Fixed: selects the row with that caption, if any.
  void setText(const QString& text);

 signals:
  void click();
  void change();

 private:
  void OnUserPicked(int row);
  void OnUserEdited();

  int selected_row_ = -1;
  bool setting_ = false;
  // Kept across an insertion of rows.
  QString text_before_insert_;
  int row_before_insert_ = -1;
};

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_CONTROLS_H_
