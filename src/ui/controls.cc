/*
 * Wraps Qt's list, check box, line edit and combo box widgets so that each emits its own click or
 * change signal. A value set by the program is reported once, through the same signal a user's
 * change would send; Qt's own signals during the setting are held back by setting_ flags or signal
 * blockers.
 */
#include "ui/controls.h"

#include <QSignalBlocker>
#include <algorithm>

#include "ui/text_codec.h"
#include "workspace/text.h"

namespace bm {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    // setting_ holds back this click while setSelectedPosition or clearRows change the selection,
    // so setSelectedPosition emits exactly one click itself and clearRows emits none.
    if (!setting_) emit click();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit doubleClick(); });
}

void ListBox::addRow(const QString& text) {
  if (!sorted_) {
    addItem(text);
    return;
  }
  // Binary search for the first row that is not less than the new text, compared case-blind on
  // local path bytes. For rows "a" and "C" with new text "b", low ends at 1, so "b" goes between
  // them; a text equal to an existing row goes before it.
  const std::string key = ToLocalPath(text);
  int low = 0, high = count();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (CaseBlindLess(ToLocalPath(item(mid)->text()), key))
      low = mid + 1;
    else
      high = mid;
  }
  insertItem(low, text);
}

void ListBox::clearRows() {
  // Saves and restores the flag, so clearing while another setting is in progress keeps that
  // setting's hold.
  const bool was = setting_;
  setting_ = true;
  clear();
  setting_ = was;
}

int ListBox::selectedPosition() const {
  const QList<QListWidgetItem*> items = selectedItems();
  return items.isEmpty() ? -1 : row(items.first());
}

QString ListBox::selectedText() const {
  const QList<QListWidgetItem*> items = selectedItems();
  return items.isEmpty() ? QString() : items.first()->text();
}

void ListBox::setSelectedPosition(int row) {
  setting_ = true;
  // Any row out of range, such as -1, clears the selection; click is emitted in either case.
  if (row >= 0 && row < count()) {
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
  setting_ = false;
  emit click();
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // QCheckBox::clicked comes from the user only.
  connect(this, &QCheckBox::clicked, this, [this] { emit click(); });
}

void CheckBox::setValue(bool ticked) {
  if (isChecked() == ticked) return;
  setChecked(ticked);
  emit click();
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  // textChanged fires for typing and for setText, and only on a real change.
  connect(this, &QLineEdit::textChanged, this, [this] { emit change(); });
}

void TextBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit gotFocus();
}

ComboBox::ComboBox(bool editable, QWidget* parent) : QComboBox(parent) {
  setEditable(editable);
  if (editable) {
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnUserEdited(); });
  }
  // activated comes from the user only; currentIndexChanged also follows
  // the program's own calls, which setSelectedRow reports itself.
  connect(this, &QComboBox::activated, this, [this](int row) { OnUserPicked(row); });
}

void ComboBox::OnUserPicked(int row) {
  if (setting_) return;
  selected_row_ = row;
  emit click();
}

void ComboBox::OnUserEdited() {
  if (setting_) return;
  selected_row_ = -1;
  emit change();
}

void ComboBox::setSelectedRow(int row) {
  // An out-of-range row becomes -1: no current item and, when the box is editable, empty edit
  // text.
  if (row < 0 || row >= count()) row = -1;
  setting_ = true;
  {
    const QSignalBlocker blocker(this);
    setCurrentIndex(row);
    if (isEditable()) setEditText(row < 0 ? QString() : itemText(row));
  }
  setting_ = false;
  selected_row_ = row;
  emit click();
}

void ComboBox::setText(const QString& text) {
  if (!isEditable()) {
    const int row = findText(text, Qt::MatchExactly);
    if (row >= 0) setSelectedRow(row);
    return;
  }
  selected_row_ = -1;
  // Setting text never leaves a row selected, even when the text matches a row's; a text equal to
  // the current one emits nothing.
  if (currentText() == text) return;
  setting_ = true;
  {
    const QSignalBlocker blocker(this);
    setEditText(text);
  }
  setting_ = false;
  emit change();
}

}  // namespace bm
