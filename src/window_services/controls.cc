#include "window_services/controls.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <vector>

#include "window_services/text_codec.h"
#include "workspace/text.h"

namespace bm {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!setting_) emit click();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit doubleClick(); });
}

void ListBox::setSorted(bool sorted) {
  sorted_ = sorted;
  if (!sorted_ || count() < 2) return;
  const QString selected = selectedText();
  const bool had_selection = selectedPosition() >= 0;
  std::vector<QString> rows;
  for (int i = 0; i < count(); ++i) rows.push_back(item(i)->text());
  const bool was = setting_;
  setting_ = true;
  clear();
  for (const QString& text : rows) addRow(text);
  if (had_selection) {
    const QList<QListWidgetItem*> found = findItems(selected, Qt::MatchExactly);
    if (!found.isEmpty()) setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
  }
  setting_ = was;
}

void ListBox::addRow(const QString& text) {
  if (!sorted_) {
    addItem(text);
    return;
  }
  // Template names are file names: order them by their bytes on disk, as
  // the core's listing does.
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
  if (row >= 0 && row < count()) {
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
  setting_ = false;
  emit click();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
  // Clicking below the rows would clear the selection, and Ctrl+click would
  // unselect the selected row: the user selects a row, never none.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  if (flags & QItemSelectionModel::Deselect) return QItemSelectionModel::ClearAndSelect;
  return flags;
}

void ListBox::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  // Qt makes the first row current (not selected) when the focus arrives;
  // without that, Down selects the first row instead of skipping it.
  if (selectedItems().isEmpty() && currentRow() >= 0) {
    const bool was = setting_;
    setting_ = true;
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    setting_ = was;
  }
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // toggled follows every change of the state, the user's and setChecked's.
  connect(this, &QCheckBox::toggled, this, [this] { emit click(); });
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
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
    // When editing ends, Qt selects the row whose caption equals the typed
    // text and reports it as a pick; here a typed text stays a typed text.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnUserEdited(); });
  }
  // activated comes from the user only; currentIndexChanged also follows
  // the program's own calls, which setSelectedRow reports itself.
  connect(this, &QComboBox::activated, this, [this](int row) { OnUserPicked(row); });

  // Qt selects the first row added to an empty box; keep what was there.
  // These connections come after Qt's own, so they run after it.
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
    text_before_insert_ = currentText();
    row_before_insert_ = currentIndex();
  });
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            int row = row_before_insert_;
            if (row >= first) row += last - first + 1;
            if (currentIndex() == row && currentText() == text_before_insert_) return;
            const QSignalBlocker blocker(this);
            setCurrentIndex(row);
            if (isEditable()) setEditText(text_before_insert_);
          });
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
