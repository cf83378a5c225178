// The template editor's tools beyond its File and Insert menus: the Edit
// menu with find and replace, the highlighting of placeholders and mark-up,
// the status bar with the caret's place and the placeholder problems, and
// noticing a template that another program changed while the window was
// left.
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <utility>

#include "template_windows/template_editor.h"
#include "template_windows/template_find_bar.h"
#include "template_windows/template_highlighter.h"
#include "window_services/text_codec.h"
#include "window_services/window_system.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

// Hands the events of one object to a function, leaving them to go on.
class EventTap : public QObject {
 public:
  EventTap(QObject* target, std::function<void(QEvent*)> tap)
      : QObject(target), tap_(std::move(tap)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    tap_(event);
    return false;
  }

 private:
  std::function<void(QEvent*)> tap_;
};

struct EditItem {
  const char* name;  // "-" for a separator
  const char* caption;
  QKeySequence shortcut;
};

// The Edit menu, in the usual order. Find Next takes Ctrl+G, since F3
// inserts the background colour.
const EditItem kEditItems[] = {
    {"mnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {"mnuRedo", "Re&do", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    {"mnus2", "-", {}},
    {"mnuCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
    {"mnuCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
    {"mnuPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
    {"mnus3", "-", {}},
    {"mnuSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
    {"mnus4", "-", {}},
    {"mnuFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
    {"mnuFindNext", "Find &Next", QKeySequence(Qt::CTRL | Qt::Key_G)},
    {"mnuReplace", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_H)},
};

}  // namespace

void TemplateEditor::CreateTools() {
  highlighter_ = new TemplateHighlighter(kind_, text_box_->palette(), text_box_->document());
  find_bar_ = new TemplateFindBar(text_box_, centralWidget());
  CreateEditMenu();
  CreateStatusBar();

  // The box, its document and the highlighter go together, and the tap with them.
  new EventTap(text_box_, [box = text_box_, highlighter = highlighter_](QEvent* event) {
    if (event->type() == QEvent::PaletteChange) highlighter->SetPalette(box->palette());
  });
}

void TemplateEditor::CreateEditMenu() {
  auto* edit_menu = new QMenu("&Edit", this);
  edit_menu->setObjectName("mnuEdit");
  menuBar()->insertMenu(insert_menu_->menuAction(), edit_menu);

  const std::function<void()> commands[] = {
      [this] { text_box_->undo(); },
      [this] { text_box_->redo(); },
      {},
      [this] { text_box_->cut(); },
      [this] { text_box_->copy(); },
      [this] { text_box_->paste(); },
      {},
      [this] { text_box_->selectAll(); },
      {},
      [this] { find_bar_->ShowFind(); },
      [this] { find_bar_->FindNext(); },
      [this] { find_bar_->ShowReplace(); },
  };
  static_assert(std::size(commands) == std::size(kEditItems));
  for (std::size_t i = 0; i < std::size(kEditItems); ++i) {
    const EditItem& item = kEditItems[i];
    QAction* action = QString(item.caption) == "-" ? edit_menu->addSeparator()
                                                   : edit_menu->addAction(item.caption);
    action->setObjectName(item.name);
    if (action->isSeparator()) continue;
    action->setShortcut(item.shortcut);
    connect(action, &QAction::triggered, this, commands[i]);
  }

  const auto enable = [edit_menu](const char* name) {
    QAction* action = edit_menu->findChild<QAction*>(name);
    action->setEnabled(false);
    return [action](bool on) { action->setEnabled(on); };
  };
  connect(text_box_, &QPlainTextEdit::undoAvailable, this, enable("mnuUndo"));
  connect(text_box_, &QPlainTextEdit::redoAvailable, this, enable("mnuRedo"));
  const auto cut = enable("mnuCut"), copy = enable("mnuCopy");
  connect(text_box_, &QPlainTextEdit::copyAvailable, this, [cut, copy](bool on) {
    cut(on);
    copy(on);
  });
}

void TemplateEditor::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("sbrEditor");
  problems_button_ = new QToolButton(bar);
  problems_button_->setObjectName("cmdProblems");
  problems_button_->setAutoRaise(true);
  problems_button_->setFocusPolicy(Qt::NoFocus);
  position_label_ = new QLabel(bar);
  position_label_->setObjectName("lblPosition");
  bar->addPermanentWidget(problems_button_);
  bar->addPermanentWidget(position_label_);
  connect(problems_button_, &QToolButton::clicked, this, [this] { GoToNextProblem(); });
  connect(text_box_, &QPlainTextEdit::cursorPositionChanged, this,
          &TemplateEditor::UpdatePosition);
  // The highlighter has seen every change before the box reports it.
  connect(text_box_, &QPlainTextEdit::textChanged, this, &TemplateEditor::UpdateProblems);
  UpdatePosition();
  UpdateProblems();
}

void TemplateEditor::UpdatePosition() {
  const QTextCursor cursor = text_box_->textCursor();
  position_label_->setText(
      QString("Line %1, Column %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

void TemplateEditor::UpdateProblems() {
  const int unknown = highlighter_->unknownCount();
  const int other = highlighter_->otherKindCount();
  const char* other_kind = kind_ == TemplateKind::kArticle ? "index" : "article";
  if (unknown + other == 0) {
    problems_button_->setText("No placeholder problems");
    problems_button_->setToolTip(QString());
  } else {
    problems_button_->setText(QString("%1 unknown, %2 wrong-kind placeholders").arg(unknown).arg(other));
    problems_button_->setToolTip(QString("Placeholders a run leaves in the page as written: %1 that no "
                                    "template fills, %2 that only %3 templates fill.\n"
                                    "Click to go to the next one.")
                                .arg(unknown)
                                .arg(other)
                                .arg(other_kind));
  }
  problems_button_->setEnabled(unknown + other > 0);
}

bool TemplateEditor::GoToNextProblem() {
  if (highlighter_->unknownCount() + highlighter_->otherKindCount() == 0) return false;
  QTextDocument* document = text_box_->document();
  const int from = text_box_->textCursor().selectionEnd();
  QTextBlock block = document->findBlock(from);
  // The caret's line is looked at twice: behind the caret first, and in
  // front of it last, after going on from the top.
  for (int visited = 0; visited <= document->blockCount(); ++visited) {
    for (const PlaceholderWord& word : FindPlaceholderWords(block.text(), kind_)) {
      const int at = block.position() + int(word.start);
      if (!IsProblem(word.fit) || (visited == 0 && at < from)) continue;
      QTextCursor cursor(document);
      cursor.setPosition(at);
      cursor.setPosition(at + int(word.length), QTextCursor::KeepAnchor);
      text_box_->setTextCursor(cursor);
      text_box_->ensureCursorVisible();
      text_box_->setFocus();
      return true;
    }
    block = block.next().isValid() ? block.next() : document->begin();
  }
  return false;
}

void TemplateEditor::WindowEvent(QEvent* event) {
  if (event->type() == QEvent::Show) {
    // The opener has loaded the file: what it holds now is the editor's.
    if (!file_noted_) NoteFileOnDisk();
  } else if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      CheckFileOnDisk();
    } else if (!checking_disk_) {
      // The editor's own saves are made while it is active: what the file
      // holds when the window is left is the editor's doing.
      NoteFileOnDisk();
    }
  }
}

std::optional<std::string> TemplateEditor::FileOnDisk() const {
  std::string bytes;
  if (file_path_.empty() || !ReadFileBytes(session_.workspace().fs(), file_path_, &bytes, nullptr))
    return std::nullopt;
  return bytes;
}

void TemplateEditor::NoteFileOnDisk() {
  file_watch_.Note(FileOnDisk());
  file_noted_ = true;
}

void TemplateEditor::CheckFileOnDisk() {
  // Asking moves the activation to the message box and back.
  if (checking_disk_) return;
  checking_disk_ = true;
  switch (file_watch_.Check(FileOnDisk(), changed_)) {
    case DiskChange::kNone:
      break;
    case DiskChange::kReload:
      ReloadFromDisk();
      break;
    case DiskChange::kAsk: {
      const MessageButton answer = window_system_.ShowMessage(
          this, {QString("The template \"%1\" has been changed by another program.\n\n"
                         "Load it again and lose the changes made in this window?")
                     .arg(FromLocalPath(FileNameOf(file_path_))),
                 "Template Changed", MessageIcon::kQuestion, MessageButtons::kYesNo,
                 MessageButton::kNo});
      if (answer == MessageButton::kYes) ReloadFromDisk();
      break;
    }
  }
  file_noted_ = true;
  checking_disk_ = false;
}

void TemplateEditor::ReloadFromDisk() {
  const int position = text_box_->textCursor().position();
  const int scrolled = text_box_->verticalScrollBar()->value();
  std::string error;
  if (!LoadFile(&error)) return;  // the text stays as it is
  QTextCursor cursor(text_box_->document());
  cursor.setPosition(std::min(position, text_box_->document()->characterCount() - 1));
  text_box_->setTextCursor(cursor);
  text_box_->verticalScrollBar()->setValue(scrolled);
  SetCaptionName(FromLocalPath(FileNameOf(file_path_)));
}

}  // namespace bm
