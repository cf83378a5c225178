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
  EnterKey(QLineEdit* field, std::function<void(bool shift)> command)
      : QObject(field), command_(std::move(command)) {
    field->installEventFilter(this);
  }

 protected:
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
  lblFind = new QLabel("Find:", this);
  lblFind->setObjectName("lblFind");
  txtFind = new QLineEdit(this);
  txtFind->setObjectName("txtFind");
  cmdFindNext = AddButton(this, "cmdFindNext", "Find Next");
  chkMatchCase = new QCheckBox("Match case", this);
  chkMatchCase->setObjectName("chkMatchCase");
  lblFindResult = new QLabel(this);
  lblFindResult->setObjectName("lblFindResult");
  cmdCloseFind = AddButton(this, "cmdCloseFind", "Close");
  lblReplace = new QLabel("Replace with:", this);
  lblReplace->setObjectName("lblReplace");
  txtReplace = new QLineEdit(this);
  txtReplace->setObjectName("txtReplace");
  cmdReplace = AddButton(this, "cmdReplace", "Replace");
  cmdReplaceAll = AddButton(this, "cmdReplaceAll", "Replace All");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  grid->addWidget(lblFind, 0, 0);
  grid->addWidget(txtFind, 0, 1);
  grid->addWidget(cmdFindNext, 0, 2);
  grid->addWidget(chkMatchCase, 0, 3);
  grid->addWidget(lblFindResult, 0, 4);
  grid->addWidget(cmdCloseFind, 0, 5);
  grid->addWidget(lblReplace, 1, 0);
  grid->addWidget(txtReplace, 1, 1);
  grid->addWidget(cmdReplace, 1, 2);
  grid->addWidget(cmdReplaceAll, 1, 3);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(4, 1);

  connect(cmdFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(cmdReplace, &QPushButton::clicked, this, &TemplateFindBar::Replace);
  connect(cmdReplaceAll, &QPushButton::clicked, this, &TemplateFindBar::ReplaceAll);
  connect(cmdCloseFind, &QPushButton::clicked, this, &TemplateFindBar::Close);
  connect(txtFind, &QLineEdit::textEdited, this, [this] { SetResult(QString()); });
  new EnterKey(txtFind, [this](bool shift) { FindNext(shift); });
  new EnterKey(txtReplace, [this](bool) { Replace(); });
  // Esc closes the bar from anywhere in the window, while the bar is shown.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &TemplateFindBar::Close);

  for (QWidget* row : {static_cast<QWidget*>(lblReplace), static_cast<QWidget*>(txtReplace),
                       static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll)})
    row->hide();
  hide();
}

bool TemplateFindBar::replacing() const { return !txtReplace->isHidden(); }

void TemplateFindBar::ShowFind() { Open(false); }

void TemplateFindBar::ShowReplace() { Open(true); }

void TemplateFindBar::Open(bool replace) {
  const QString selected = box_->textCursor().selectedText();
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
    txtFind->setText(selected);
  for (QWidget* row : {static_cast<QWidget*>(lblReplace), static_cast<QWidget*>(txtReplace),
                       static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll)})
    row->setVisible(replace);
  SetResult(QString());
  show();
  emit layoutChanged();
  txtFind->setFocus();
  txtFind->selectAll();
}

void TemplateFindBar::Close() {
  hide();
  box_->setFocus();
  emit layoutChanged();
}

void TemplateFindBar::SetResult(const QString& text) { lblFindResult->setText(text); }

bool TemplateFindBar::FindNext(bool backward) {
  const QString wanted = txtFind->text();
  if (wanted.isEmpty()) {
    if (isHidden()) ShowFind();
    txtFind->setFocus();
    return false;
  }
  QTextDocument::FindFlags flags;
  if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (backward) flags |= QTextDocument::FindBackward;
  QTextDocument* document = box_->document();

  QTextCursor found = document->find(wanted, box_->textCursor(), flags);
  bool wrapped = false;
  if (found.isNull()) {
    QTextCursor from(document);
    from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = document->find(wanted, from, flags);
    wrapped = true;
  }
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
  const Qt::CaseSensitivity cs = chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return !selected.isEmpty() && selected.compare(txtFind->text(), cs) == 0;
}

void TemplateFindBar::Replace() {
  if (SelectionMatches()) {
    QTextCursor cursor = box_->textCursor();
    cursor.insertText(txtReplace->text());
    box_->setTextCursor(cursor);
  }
  FindNext();
}

int TemplateFindBar::ReplaceAll() {
  const QString wanted = txtFind->text();
  if (wanted.isEmpty()) return 0;
  QTextDocument::FindFlags flags;
  if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument* document = box_->document();
  const QString replacement = txtReplace->text();

  int count = 0;
  // One edit block: a single Undo takes every replacement back.
  QTextCursor edit(document);
  edit.beginEditBlock();
  QTextCursor at(document);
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
