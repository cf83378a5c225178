/*
 * Builds a hidden two-row strip that finds and replaces text in a QPlainTextEdit, with the second
 * row shown only for replacing. The box's own text cursor is the shared position: FindNext
 * searches from its selection and selects the match, Replace swaps that selection only when it
 * equals the find text, and ReplaceAll walks the whole document inside one edit block. Each
 * command reports in the result label, which editing the find text clears. Enter in the fields is
 * caught by an event filter and routed to FindNext or Replace.
 */
#include "template_windows/template_find_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <functional>
#include <utility>

namespace bm {
namespace {

// Enter in a field of the bar runs the bar's command; Shift+Enter in the
// find field finds backwards.
class EnterKey : public QObject {
 public:
  // Parented to the field, so it is deleted with it.
  EnterKey(QLineEdit* field, std::function<void(bool shift)> command)
      : QObject(field), command_(std::move(command)) {
    field->installEventFilter(this);
  }

 protected:
  // Returning true consumes Enter so the field does not also handle it; every other event goes on
  // to the field.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    command_(key->modifiers() & Qt::ShiftModifier);
    return true;
  }

 private:
  std::function<void(bool)> command_;
};

// Auto-default off keeps a focused button from becoming the default button that Enter would press.
QPushButton* AddButton(QWidget* bar, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, bar);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TemplateFindBar::TemplateFindBar(QPlainTextEdit* box, QWidget* parent)
    : QWidget(parent), box_(box) {
  setObjectName("fraFind");
  // The bar's controls take no access keys: Alt and a letter stay the menus'.
  find_label_ = new QLabel("Find:", this);
  find_label_->setObjectName("lblFind");
  find_box_ = new QLineEdit(this);
  find_box_->setObjectName("txtFind");
  find_next_button_ = AddButton(this, "cmdFindNext", "Find Next");
  match_case_box_ = new QCheckBox("Match case", this);
  match_case_box_->setObjectName("chkMatchCase");
  result_label_ = new QLabel(this);
  result_label_->setObjectName("lblFindResult");
  close_button_ = AddButton(this, "cmdCloseFind", "Close");
  replace_label_ = new QLabel("Replace with:", this);
  replace_label_->setObjectName("lblReplace");
  replace_box_ = new QLineEdit(this);
  replace_box_->setObjectName("txtReplace");
  replace_button_ = AddButton(this, "cmdReplace", "Replace");
  replace_all_button_ = AddButton(this, "cmdReplaceAll", "Replace All");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  grid->addWidget(find_label_, 0, 0);
  grid->addWidget(find_box_, 0, 1);
  grid->addWidget(find_next_button_, 0, 2);
  grid->addWidget(match_case_box_, 0, 3);
  grid->addWidget(result_label_, 0, 4);
  grid->addWidget(close_button_, 0, 5);
  grid->addWidget(replace_label_, 1, 0);
  grid->addWidget(replace_box_, 1, 1);
  grid->addWidget(replace_button_, 1, 2);
  grid->addWidget(replace_all_button_, 1, 3);
  // Spare width goes three parts to the text fields' column and one to the result label's.
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(4, 1);
  // Tab goes through the fields first, then the buttons: what is typed
  // after Find and Tab is the replacement.
  QWidget* const tab_order[] = {find_box_,          replace_box_,   find_next_button_,
                                replace_button_,    replace_all_button_, match_case_box_,
                                close_button_};
  // Chains each control to the next, from the find field through to the close button.
  for (std::size_t i = 1; i < std::size(tab_order); ++i)
    setTabOrder(tab_order[i - 1], tab_order[i]);

  // A lambda, because clicked carries a checked flag that would otherwise arrive as `backward`.
  connect(find_next_button_, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(replace_button_, &QPushButton::clicked, this, &TemplateFindBar::Replace);
  connect(replace_all_button_, &QPushButton::clicked, this, &TemplateFindBar::ReplaceAll);
  connect(close_button_, &QPushButton::clicked, this, &TemplateFindBar::Close);
  connect(find_box_, &QLineEdit::textEdited, this, [this] { SetResult(QString()); });
  new EnterKey(find_box_, [this](bool shift) { FindNext(shift); });
  new EnterKey(replace_box_, [this](bool) { Replace(); });
  // Esc closes the bar from anywhere in the window, while the bar is shown.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &TemplateFindBar::Close);

  // The replace row starts hidden; replacing() reads it from the replace field.
  for (QWidget* row : {static_cast<QWidget*>(replace_label_), static_cast<QWidget*>(replace_box_),
                       static_cast<QWidget*>(replace_button_), static_cast<QWidget*>(replace_all_button_)})
    row->hide();
  hide();
}

// isHidden reflects the row's own hide or show, so this answers even while the whole bar is
// hidden.
bool TemplateFindBar::replacing() const { return !replace_box_->isHidden(); }

void TemplateFindBar::ShowFind() { Open(false); }

void TemplateFindBar::ShowReplace() { Open(true); }

void TemplateFindBar::Open(bool replace) {
  // selectedText marks line breaks with U+2029, so a selection spanning lines leaves the find
  // field as it was.
  const QString selected = box_->textCursor().selectedText();
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
    find_box_->setText(selected);
  for (QWidget* row : {static_cast<QWidget*>(replace_label_), static_cast<QWidget*>(replace_box_),
                       static_cast<QWidget*>(replace_button_), static_cast<QWidget*>(replace_all_button_)})
    row->setVisible(replace);
  SetResult(QString());
  show();
  find_box_->setFocus();
  // Selecting the whole field lets typing replace the previous search.
  find_box_->selectAll();
}

void TemplateFindBar::Close() {
  hide();
  box_->setFocus();
}

void TemplateFindBar::SetResult(const QString& text) { result_label_->setText(text); }

bool TemplateFindBar::FindNext(bool backward) {
  const QString wanted = find_box_->text();
  // No text to find: the bar is opened, or kept open, with the caret in the empty field.
  if (wanted.isEmpty()) {
    if (isHidden()) ShowFind();
    find_box_->setFocus();
    return false;
  }
  QTextDocument::FindFlags flags;
  if (match_case_box_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (backward) flags |= QTextDocument::FindBackward;
  QTextDocument* document = box_->document();

  // Starting at the box's cursor: a forward search begins after its selection, so the match just
  // selected is not found again.
  QTextCursor found = document->find(wanted, box_->textCursor(), flags);
  bool wrapped = false;
  // Wrapping once: from the start going forward, from the end going backward.
  if (found.isNull()) {
    QTextCursor from(document);
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = document->find(wanted, from, flags);
    wrapped = true;
  }
  // Still null after the wrap: no match anywhere in the document.
  if (found.isNull()) {
    SetResult("Not found");
    return false;
  }
  box_->setTextCursor(found);
  box_->ensureCursorVisible();
  SetResult(!wrapped ? QString() : backward ? "Continued from the bottom" : "Continued from the top");
  return true;
}

bool TemplateFindBar::SelectionMatches() const {
  const QString selected = box_->textCursor().selectedText();
  const Qt::CaseSensitivity cs = match_case_box_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return !selected.isEmpty() && selected.compare(find_box_->text(), cs) == 0;
}

void TemplateFindBar::Replace() {
  // A selection that is not a match is left alone, so a first Replace only selects the next match.
  if (SelectionMatches()) {
    QTextCursor cursor = box_->textCursor();
    cursor.insertText(replace_box_->text());
    box_->setTextCursor(cursor);
  }
  FindNext();
}

int TemplateFindBar::ReplaceAll() {
  const QString wanted = find_box_->text();
  // Nothing to find: nothing changes and the result label is left as it was.
  if (wanted.isEmpty()) return 0;
  QTextDocument::FindFlags flags;
  if (match_case_box_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument* document = box_->document();
  const QString replacement = replace_box_->text();

  int count = 0;
  // One edit block: a single Undo takes every replacement back.
  QTextCursor edit(document);
  edit.beginEditBlock();
  QTextCursor at(document);
  // E.g. "a" replaced by "aa" in "aXa": the first insert leaves the cursor after "aa", the next
  // search finds the last "a", and the count is 2.
  for (;;) {
    QTextCursor found = document->find(wanted, at, flags);
    if (found.isNull()) break;
    found.insertText(replacement);  // the search goes on behind what went in
    at = found;
    ++count;
  }
  edit.endEditBlock();
  SetResult(count == 0 ? QString("Not found") : count == 1 ? QString("1 replaced")
                                                           : QString("%1 replaced").arg(count));
  return count;
}

}  // namespace bm
