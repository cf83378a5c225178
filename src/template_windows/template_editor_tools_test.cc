// The template editor's tools: the Edit menu, find and replace, the
// highlighting and the status bar, and a template changed on disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <cstdio>
#include <optional>
#include <vector>

#include "template_windows/template_editor.h"
#include "template_windows/template_find_bar.h"
#include "template_windows/template_highlighter.h"
#include "tests/scripted_window_system.h"
#include "tests/template_editor_fixture.h"
#include "tests/temp_dir.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

class EditorToolsTest : public testing::TemplateEditorFixture {
 protected:
  // Another program's window takes the activation.
  void Leave() {
    other_.show();
    Activate(&other_);
  }

  template <typename T>
  static T* Child(TemplateEditor* editor, const char* name) {
    T* child = editor->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  static TemplateFindBar* Bar(TemplateEditor* e) { return Child<TemplateFindBar>(e, "fraFind"); }
  static QLineEdit* FindField(TemplateEditor* e) { return Child<QLineEdit>(e, "txtFind"); }
  static QLineEdit* ReplaceField(TemplateEditor* e) { return Child<QLineEdit>(e, "txtReplace"); }
  static QString FindResult(TemplateEditor* e) { return Child<QLabel>(e, "lblFindResult")->text(); }
  static QToolButton* Problems(TemplateEditor* e) { return Child<QToolButton>(e, "cmdProblems"); }

  static QString Selected(TemplateEditor* editor) { return Box(editor)->textCursor().selectedText(); }
  static int SelectionStart(TemplateEditor* editor) {
    return Box(editor)->textCursor().selectionStart();
  }
  static void PutCaret(TemplateEditor* editor, int position) {
    QTextCursor cursor = Box(editor)->textCursor();
    cursor.setPosition(position);
    Box(editor)->setTextCursor(cursor);
  }

  // Lets the layouts place what was shown or hidden, as the event loop
  // does before the window is painted.
  static void LayOut() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

  QWidget other_;
};

// ---------------------------------------------------------------- keys

TEST_F(EditorToolsTest, NoTwoCommandsShareAKey) {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplateEditor* editor = Open(kind, "t.html", "");
    Bar(editor)->ShowReplace();  // its shortcuts count while it is shown
    QStringList keys;
    for (QAction* action : editor->findChildren<QAction*>())
      for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
    for (QShortcut* shortcut : editor->findChildren<QShortcut*>()) keys << shortcut->key().toString();
    QStringList unique = keys;
    unique.removeDuplicates();
    EXPECT_EQ(keys.size(), unique.size()) << keys.join(" ").toStdString();

    QStringList access;
    for (QAction* menu : editor->menuBar()->actions()) access << menu->text().section('&', 1, 1).left(1);
    EXPECT_EQ(access, (QStringList{"F", "E", "I"}));
    delete editor;
  }
}

// The File and Insert shortcuts act on the template wherever the focus is
// in the window: in the text, in the find field or in the replace field.
TEST_F(EditorToolsTest, EveryMenuShortcutStillDoesWhatItDid) {
  const struct {
    TemplateKind kind;
    Qt::Key key;
    const char* inserts;
  } keys[] = {
      {TemplateKind::kArticle, Qt::Key_F2, "%URL%"},
      {TemplateKind::kArticle, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kArticle, Qt::Key_F5, ""},  // an index placeholder
      {TemplateKind::kArticle, Qt::Key_F6, "%ARTICLETITLE%"},
      {TemplateKind::kArticle, Qt::Key_F7, "%ARTICLETEXT%"},
      {TemplateKind::kArticle, Qt::Key_F8, "%ARTICLEKEYWORD%"},
      {TemplateKind::kArticle, Qt::Key_F9, "%INDEXFILENAME%"},
      {TemplateKind::kIndex, Qt::Key_F2, "%URL%"},
      {TemplateKind::kIndex, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kIndex, Qt::Key_F5, "%INDEXCONTENTS%"},
      {TemplateKind::kIndex, Qt::Key_F6, ""},
      {TemplateKind::kIndex, Qt::Key_F9, ""},
  };
  enum class Focus { kText, kFindField, kReplaceField };
  for (Focus focus : {Focus::kText, Focus::kFindField, Focus::kReplaceField}) {
    for (const auto& k : keys) {
      SCOPED_TRACE(::testing::Message() << "focus " << int(focus) << ", key "
                                        << QKeySequence(k.key).toString().toStdString());
      QPointer<TemplateEditor> editor = Open(k.kind, "t.html", "<p></p>");
      PutCaret(editor, 3);
      QWidget* target = Box(editor);
      if (focus != Focus::kText) {
        Bar(editor)->ShowReplace();
        FindField(editor)->setText("p");
        target = focus == Focus::kFindField ? FindField(editor) : ReplaceField(editor);
        target->setFocus();
      }
      QTest::keyClick(target, k.key);
      EXPECT_EQ(editor->text(), "<p>" + QString(k.inserts) + "</p>");
      EXPECT_EQ(FindField(editor)->text(), focus == Focus::kText ? "" : "p");

      QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(dir_.Read("t.html"), "<p>" + std::string(k.inserts) + "</p>");
      EXPECT_FALSE(editor->hasUnsavedChanges());

      QTest::keyClick(target, Qt::Key_F4);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(editor.isNull());
    }
  }
}

// The Insert menu offers each kind exactly the placeholders its pages fill,
// the list the highlighting judges by.
TEST_F(EditorToolsTest, InsertMenuOffersWhatTheKindFills) {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplateEditor* editor = Open(kind, "t.html", "");
    QStringList offered;
    for (QMenu* submenu : Child<QMenu>(editor, "mnuInsert")->findChildren<QMenu*>()) {
      if (!submenu->menuAction()->isVisible()) continue;
      for (QAction* item : submenu->actions()) {
        Box(editor)->clear();
        item->trigger();
        offered << editor->text();
      }
    }
    QStringList filled;
    for (std::string_view placeholder : PlaceholdersFilledIn(kind))
      filled << QString::fromLatin1(placeholder);
    offered.sort();
    filled.sort();
    EXPECT_EQ(offered, filled);
    delete editor;
  }
}

TEST_F(EditorToolsTest, EditMenuByItsAccessKeys) {
  const struct {
    const char* keys;  // after Alt+E
    bool find_bar, replace_row;
    QString selected;
  } cases[] = {
      {"A", false, false, "one two"},
      {"F", true, false, ""},
      {"R", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "one two");
    QTest::keyClick(Box(editor), Qt::Key_E, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "mnuEdit");
    QTest::keyClick(menu, Qt::Key(c.keys[0]));
    EXPECT_EQ(Bar(editor)->isVisible(), c.find_bar);
    EXPECT_EQ(ReplaceField(editor)->isVisible(), c.replace_row);
    EXPECT_EQ(Selected(editor), c.selected);
    delete editor;
  }
}

TEST_F(EditorToolsTest, UndoRedoCutCopyPasteFromTheMenu) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "one two");
  const auto item = [editor](const char* name) { return Child<QAction>(editor, name); };
  EXPECT_FALSE(item("mnuUndo")->isEnabled());
  EXPECT_FALSE(item("mnuCut")->isEnabled());
  EXPECT_FALSE(item("mnuCopy")->isEnabled());

  item("mnuSelectAll")->trigger();
  EXPECT_TRUE(item("mnuCut")->isEnabled());
  item("mnuCut")->trigger();
  EXPECT_EQ(editor->text(), "");
  EXPECT_TRUE(editor->hasUnsavedChanges());
  ASSERT_TRUE(item("mnuUndo")->isEnabled());
  item("mnuUndo")->trigger();
  EXPECT_EQ(editor->text(), "one two");
  ASSERT_TRUE(item("mnuRedo")->isEnabled());
  item("mnuRedo")->trigger();
  EXPECT_EQ(editor->text(), "");
  item("mnuPaste")->trigger();
  EXPECT_EQ(editor->text(), "one two");
  Box(editor)->selectAll();
  item("mnuCopy")->trigger();
  QTest::keyClick(Box(editor), Qt::Key_End);
  item("mnuPaste")->trigger();
  EXPECT_EQ(editor->text(), "one twoone two");

  // The keys do the same in the text.
  QTest::keyClick(Box(editor), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "");
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "one twoone two");
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor->text(), "");
  QTest::keyClick(Box(editor), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "one twoone two");

  // In the find field the same keys edit the field, not the template.
  Bar(editor)->ShowFind();
  QGuiApplication::clipboard()->setText("two");
  QTest::keyClick(FindField(editor), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(FindField(editor), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(FindField(editor), Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(FindField(editor), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FindField(editor)->text(), "two");
  EXPECT_EQ(editor->text(), "one twoone two");
}

// ---------------------------------------------------------------- find

TEST_F(EditorToolsTest, FindBarFindsOnAndAroundAndClosesWithEsc) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "one Two one\r\ntwo one");
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Bar(editor)->isVisible());
  EXPECT_FALSE(ReplaceField(editor)->isVisible());
  EXPECT_TRUE(FindField(editor)->hasFocus());

  QTest::keyClicks(FindField(editor), "one");
  QTest::keyClick(FindField(editor), Qt::Key_Return);
  EXPECT_EQ(SelectionStart(editor), 0);
  QTest::keyClick(FindField(editor), Qt::Key_Enter);
  EXPECT_EQ(SelectionStart(editor), 8);
  QTest::keyClick(FindField(editor), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(SelectionStart(editor), 16);
  EXPECT_EQ(FindResult(editor), "");
  QTest::keyClick(Box(editor), Qt::Key_G, Qt::ControlModifier);  // Ctrl+G from the text too
  EXPECT_EQ(SelectionStart(editor), 0);
  EXPECT_EQ(FindResult(editor), "Continued from the top");
  QTest::keyClick(FindField(editor), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(SelectionStart(editor), 16);
  EXPECT_EQ(FindResult(editor), "Continued from the bottom");
  EXPECT_TRUE(FindField(editor)->hasFocus());  // Enter again finds again

  // Letter case counts only when asked.
  FindField(editor)->setText("two");
  PutCaret(editor, 0);
  Child<QAction>(editor, "mnuFindNext")->trigger();
  EXPECT_EQ(SelectionStart(editor), 4);
  Child<QCheckBox>(editor, "chkMatchCase")->setChecked(true);
  PutCaret(editor, 0);
  Child<QAction>(editor, "mnuFindNext")->trigger();
  EXPECT_EQ(SelectionStart(editor), 12);

  FindField(editor)->setText("three");
  EXPECT_FALSE(Bar(editor)->FindNext());
  EXPECT_EQ(FindResult(editor), "Not found");
  EXPECT_EQ(Selected(editor), "two");  // the selection stays

  QTest::keyClick(FindField(editor), Qt::Key_Escape);
  EXPECT_FALSE(Bar(editor)->isVisible());
  EXPECT_TRUE(Box(editor)->hasFocus());
  EXPECT_EQ(editor->text(), "one Two one\r\ntwo one");
  EXPECT_FALSE(editor->hasUnsavedChanges());
}

TEST_F(EditorToolsTest, FindStartsWithTheSelectedTextAndFindNextOpensAnEmptyBar) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "<b>%URL%</b>\r\nx %URL%");
  QTest::keyClick(Box(editor), Qt::Key_G, Qt::ControlModifier);  // nothing to find yet
  EXPECT_TRUE(Bar(editor)->isVisible());
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(Bar(editor)->isVisible());

  QTextCursor cursor = Box(editor)->textCursor();
  cursor.setPosition(3);
  cursor.setPosition(8, QTextCursor::KeepAnchor);
  Box(editor)->setTextCursor(cursor);
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(FindField(editor)->text(), "%URL%");
  EXPECT_EQ(FindField(editor)->selectedText(), "%URL%");  // typing replaces it
  QTest::keyClick(FindField(editor), Qt::Key_Return);
  EXPECT_EQ(SelectionStart(editor), 15);

  // A selection over two lines is no text to find.
  Box(editor)->selectAll();
  QTest::keyClick(Box(editor), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(FindField(editor)->text(), "%URL%");
  EXPECT_TRUE(ReplaceField(editor)->isVisible());
}

TEST_F(EditorToolsTest, TheBarsSitBelowTheTextAndTheTextGivesThemRoom) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "x");
  editor->resize(600, 400);
  const auto bottom_of = [editor](QWidget* w) { return w->mapTo(editor, QPoint(0, w->height())).y(); };
  const auto top_of = [editor](QWidget* w) { return w->mapTo(editor, QPoint(0, 0)).y(); };
  QWidget* status = editor->statusBar();
  const int text_height = Box(editor)->height();
  EXPECT_EQ(bottom_of(Box(editor)), top_of(status));

  for (bool replace : {false, true}) {
    replace ? Bar(editor)->ShowReplace() : Bar(editor)->ShowFind();
    LayOut();
    EXPECT_EQ(bottom_of(Box(editor)), top_of(Bar(editor))) << replace;
    EXPECT_EQ(bottom_of(Bar(editor)), top_of(status)) << replace;
    EXPECT_EQ(Bar(editor)->width(), editor->width());
    EXPECT_EQ(Box(editor)->height() + Bar(editor)->height(), text_height);
  }
  editor->resize(700, 500);
  EXPECT_EQ(bottom_of(Bar(editor)), top_of(status));
  Bar(editor)->Close();
  LayOut();
  EXPECT_EQ(bottom_of(Box(editor)), top_of(status));
}

TEST_F(EditorToolsTest, ReplaceGoesOneMatchAtATime) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "x X x");
  QTest::keyClick(Box(editor), Qt::Key_H, Qt::ControlModifier);
  ASSERT_TRUE(ReplaceField(editor)->isVisible());
  QTest::keyClicks(FindField(editor), "x");
  QTest::keyClicks(ReplaceField(editor), "%URL%");
  QPushButton* replace = Child<QPushButton>(editor, "cmdReplace");

  replace->click();  // nothing selected yet: finds the first
  EXPECT_EQ(editor->text(), "x X x");
  EXPECT_EQ(SelectionStart(editor), 0);
  replace->click();
  EXPECT_EQ(editor->text(), "%URL% X x");
  EXPECT_EQ(Selected(editor), "X");
  QTest::keyClick(ReplaceField(editor), Qt::Key_Return);  // Enter in the field replaces
  EXPECT_EQ(editor->text(), "%URL% %URL% x");
  replace->click();
  EXPECT_EQ(editor->text(), "%URL% %URL% %URL%");
  EXPECT_EQ(FindResult(editor), "Not found");
  EXPECT_TRUE(editor->hasUnsavedChanges());
}

TEST_F(EditorToolsTest, ReplaceAllIsOneUndoStep) {
  const std::string original = "cat Cat\r\nCAT cat! concat";
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", original);
  QTest::keyClicks(Box(editor), "A ");  // an earlier step of its own
  QTest::keyClick(Box(editor), Qt::Key_H, Qt::ControlModifier);
  QTest::keyClicks(FindField(editor), "cat");
  QTest::keyClicks(ReplaceField(editor), "cats");  // holds what it replaces
  Child<QPushButton>(editor, "cmdReplaceAll")->click();
  EXPECT_EQ(editor->text(), "A cats cats\r\ncats cats! concats");
  EXPECT_EQ(FindResult(editor), "5 replaced");
  EXPECT_TRUE(editor->hasUnsavedChanges());

  Child<QAction>(editor, "mnuUndo")->trigger();
  EXPECT_EQ(editor->text(), "A " + FromCp1252(original));
  Child<QAction>(editor, "mnuRedo")->trigger();
  EXPECT_EQ(editor->text(), "A cats cats\r\ncats cats! concats");
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), FromCp1252(original));

  Child<QCheckBox>(editor, "chkMatchCase")->setChecked(true);
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 3);
  EXPECT_EQ(editor->text(), "cats Cat\r\nCAT cats! concats");
  FindField(editor)->setText("dog");
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 0);
  EXPECT_EQ(FindResult(editor), "Not found");
  FindField(editor)->clear();
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 0);
}

// ---------------------------------------------------------------- status bar

TEST_F(EditorToolsTest, StatusBarShowsTheCaretsLineAndColumn) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "ab\r\ncdef\r\n");
  QLabel* position = Child<QLabel>(editor, "lblPosition");
  EXPECT_EQ(position->text(), "Line 1, Column 1");
  QTest::keyClick(Box(editor), Qt::Key_Down);
  QTest::keyClick(Box(editor), Qt::Key_End);
  EXPECT_EQ(position->text(), "Line 2, Column 5");
  QTest::keyClick(Box(editor), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(position->text(), "Line 3, Column 1");
  QTest::keyClicks(Box(editor), "xy");
  EXPECT_EQ(position->text(), "Line 3, Column 3");
}

TEST_F(EditorToolsTest, ProblemsAreCountedAndVisitedInTurn) {
  const std::string text = "%ARTICLETITLE% %TITEL%\r\n<p>%INDEXCONTENTS%</p>\r\nok %url%";
  const struct {
    TemplateKind kind;
    QString count;
    QStringList visits;  // from the top, round and back to the first
  } cases[] = {
      {TemplateKind::kArticle,
       "2 unknown, 1 wrong-kind placeholders",
       {"%TITEL%", "%INDEXCONTENTS%", "%url%", "%TITEL%"}},
      {TemplateKind::kIndex,
       "2 unknown, 1 wrong-kind placeholders",
       {"%ARTICLETITLE%", "%TITEL%", "%url%", "%ARTICLETITLE%"}},
  };
  for (const auto& c : cases) {
    TemplateEditor* editor = Open(c.kind, "t.html", text);
    EXPECT_EQ(Problems(editor)->text(), c.count);
    EXPECT_TRUE(Problems(editor)->isEnabled());
    QStringList visited;
    for (int i = 0; i < c.visits.size(); ++i) {
      QTest::mouseClick(Problems(editor), Qt::LeftButton);
      visited << Selected(editor);
    }
    EXPECT_EQ(visited, c.visits);
    EXPECT_TRUE(Box(editor)->hasFocus());
    delete editor;
  }

  // From the caret on; then the count follows the typing.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", text);
  PutCaret(editor, 24);  // the start of the second line
  EXPECT_TRUE(editor->GoToNextProblem());
  EXPECT_EQ(Selected(editor), "%INDEXCONTENTS%");
  QTest::keyClick(Box(editor), Qt::Key_Delete);
  EXPECT_EQ(Problems(editor)->text(), "2 unknown, 0 wrong-kind placeholders");
  editor->GoToNextProblem();
  QTest::keyClicks(Box(editor), "%URL%");
  editor->GoToNextProblem();
  EXPECT_EQ(Selected(editor), "%TITEL%");
  QTest::keyClicks(Box(editor), "%ARTICLETEXT%");
  EXPECT_EQ(Problems(editor)->text(), "No placeholder problems");
  EXPECT_FALSE(Problems(editor)->isEnabled());
  EXPECT_FALSE(editor->GoToNextProblem());
  EXPECT_EQ(editor->text(), "%ARTICLETITLE% %ARTICLETEXT%\r\n<p></p>\r\nok %URL%");
}

// ---------------------------------------------------------------- highlighting

TEST_F(EditorToolsTest, HighlightingFollowsTheKindAndThePalette) {
  const auto style_at = [](TemplateEditor* editor, int position) {
    const QTextBlock block = Box(editor)->document()->findBlock(position);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      if (position - block.position() >= range.start &&
          position - block.position() < range.start + range.length)
        return range.format;
    return QTextCharFormat();
  };
  using Style = TemplateHighlighter::Style;
  const struct {
    TemplateKind kind;
    Style title, contents;
  } cases[] = {
      {TemplateKind::kArticle, Style::kFilled, Style::kOtherKind},
      {TemplateKind::kIndex, Style::kOtherKind, Style::kFilled},
  };
  for (const auto& c : cases) {
    TemplateEditor* editor = Open(c.kind, "t.html", "%ARTICLETITLE% %INDEXCONTENTS%");
    TemplateHighlighter* highlighter = editor->highlighter();
    EXPECT_EQ(style_at(editor, 1), highlighter->StyleFormat(c.title));
    EXPECT_EQ(style_at(editor, 16), highlighter->StyleFormat(c.contents));

    // A dark theme: new colours, the same styles, and no change to save.
    const QColor light = highlighter->StyleFormat(Style::kFilled).foreground().color();
    QPalette dark = editor->palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    editor->setPalette(dark);
    EXPECT_NE(highlighter->StyleFormat(Style::kFilled).foreground().color(), light);
    EXPECT_EQ(style_at(editor, 1), highlighter->StyleFormat(c.title));
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_FALSE(editor->windowTitle().endsWith("*"));
    delete editor;
  }
}

// ---------------------------------------------------------------- changed on disk

TEST_F(EditorToolsTest, AnUnchangedEditorTakesTheNewFile) {
  TemplateEditor* editor = Open(TemplateKind::kIndex, "i.html", "old\r\ntext");
  PutCaret(editor, 5);
  Leave();
  dir_.Write("i.html", "new\r\ntext here");
  Activate(editor);
  EXPECT_EQ(editor->text(), "new\r\ntext here");
  EXPECT_FALSE(editor->hasUnsavedChanges());
  EXPECT_EQ(editor->windowTitle(), "Template Editor - Index Template - i.html");
  EXPECT_EQ(Box(editor)->textCursor().position(), 5);
  EXPECT_TRUE(window_system_.messages.empty());

  // Saved unchanged, the file gets back what it holds.
  ASSERT_TRUE(editor->Save());
  EXPECT_EQ(dir_.Read("i.html"), "new\r\ntext here");
}

TEST_F(EditorToolsTest, AChangedEditorAsksWhoseTextToKeep) {
  const struct {
    MessageButton answer;
    QString text_after;
    bool dirty_after;
  } cases[] = {
      {MessageButton::kYes, "theirs", false},
      {MessageButton::kNo, "mine old", true},
      {MessageButton::kCancel, "mine old", true},  // dismissed: nothing is lost
  };
  for (const auto& c : cases) {
    TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "old");
    QTest::keyClicks(Box(editor), "mine ");
    Leave();
    dir_.Write("a.html", "theirs");
    window_system_.messages.clear();
    window_system_.AnswerMessage(c.answer);
    Activate(editor);
    ASSERT_EQ(window_system_.messages.size(), 1u);
    const MessageRequest& question = window_system_.messages[0];
    EXPECT_EQ(question.title, "Template Changed");
    EXPECT_TRUE(question.text.contains("\"a.html\"")) << question.text.toStdString();
    EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(question.defaultButton, MessageButton::kNo);
    EXPECT_EQ(editor->text(), c.text_after);
    EXPECT_EQ(editor->hasUnsavedChanges(), c.dirty_after);
    EXPECT_EQ(editor->windowTitle().endsWith("*"), c.dirty_after);
    EXPECT_EQ(dir_.Read("a.html"), "theirs");

    // The same change is not asked about again.
    Leave();
    Activate(editor);
    EXPECT_EQ(window_system_.messages.size(), 1u);
    delete editor;
  }
}

TEST_F(EditorToolsTest, OwnSavesAndMissingFilesAreNoChange) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "old");
  QTest::keyClicks(Box(editor), "saved ");
  QTest::keyClick(Box(editor), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClicks(Box(editor), "typed ");
  Leave();
  Activate(editor);
  EXPECT_EQ(editor->text(), "saved typed old");
  EXPECT_TRUE(editor->hasUnsavedChanges());

  // Deleted while away: the editor keeps its text; a save writes it again.
  Leave();
  std::remove((dir_ / "a.html").c_str());
  Activate(editor);
  EXPECT_EQ(editor->text(), "saved typed old");
  EXPECT_TRUE(window_system_.messages.empty());

  // A new template that another program creates before the first save.
  TemplateEditor* fresh = Open(TemplateKind::kArticle, "new.html", std::nullopt);
  Leave();
  dir_.Write("new.html", "made elsewhere");
  Activate(fresh);
  EXPECT_EQ(fresh->text(), "made elsewhere");
  EXPECT_FALSE(fresh->hasUnsavedChanges());
  EXPECT_TRUE(window_system_.messages.empty());
}

TEST_F(EditorToolsTest, AnotherEditorsSaveReachesAnUnchangedEditor) {
  TemplateEditor* first = Open(TemplateKind::kArticle, "a.html", "one");
  TemplateEditor* second = Open(TemplateKind::kArticle, "a.html", "one");
  QTest::keyClicks(Box(second), "two ");
  ASSERT_TRUE(second->Save());
  Activate(first);
  EXPECT_EQ(first->text(), "two one");
  EXPECT_FALSE(first->hasUnsavedChanges());
  EXPECT_TRUE(window_system_.messages.empty());
}

}  // namespace
}  // namespace bm
