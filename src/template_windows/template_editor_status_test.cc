// The template editor's status bar and highlighting, and a template changed
// on disk while its editor was left.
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
#include "tests/editor_tools_fixture.h"
#include "tests/template_editor_fixture.h"
#include "tests/temp_dir.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// The fixture's Problems(editor) is the status-bar button that counts placeholder problems and
// selects the next one when clicked.
class EditorStatusTest : public testing::EditorToolsFixture {};

// ---------------------------------------------------------------- status bar

TEST_F(EditorStatusTest, StatusBarShowsTheCaretsLineAndColumn) {
  // Line and column count from 1: the caret after "cdef" is column 5, and the trailing CR LF makes
  // an empty third line.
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

TEST_F(EditorStatusTest, ProblemsAreCountedAndVisitedInTurn) {
  // The text holds an article placeholder, a misspelling, an index placeholder and a lower-case
  // %url%; the lower-case one is counted as unknown, so names match only in capitals, giving 2
  // unknown and 1 wrong-kind for either kind.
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
    // Each click selects the next problem, starting from the top; the fourth click goes round to
    // the first again.
    for (int i = 0; i < c.visits.size(); ++i) {
      QTest::mouseClick(Problems(editor), Qt::LeftButton);
      visited << Selected(editor);
    }
    EXPECT_EQ(visited, c.visits);
    // Focus goes back to the text box, so typing replaces the selected placeholder at once.
    EXPECT_TRUE(Box(editor)->hasFocus());
    delete editor;
  }

  // From the caret on; then the count follows the typing.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", text);
  PutCaret(editor, 24);  // the start of the second line
  EXPECT_TRUE(editor->GoToNextProblem());
  EXPECT_EQ(Selected(editor), "%INDEXCONTENTS%");
  // Delete removes the selected placeholder, and the count falls at once to 0 wrong-kind.
  QTest::keyClick(Box(editor), Qt::Key_Delete);
  EXPECT_EQ(Problems(editor)->text(), "2 unknown, 0 wrong-kind placeholders");
  // The next problem after the caret is %url%, which the typing replaces; the search after that
  // goes round to %TITEL%.
  editor->GoToNextProblem();
  QTest::keyClicks(Box(editor), "%URL%");
  editor->GoToNextProblem();
  EXPECT_EQ(Selected(editor), "%TITEL%");
  QTest::keyClicks(Box(editor), "%ARTICLETEXT%");
  EXPECT_EQ(Problems(editor)->text(), "No placeholder problems");
  // With no problems the button is disabled and GoToNextProblem returns false.
  EXPECT_FALSE(Problems(editor)->isEnabled());
  EXPECT_FALSE(editor->GoToNextProblem());
  EXPECT_EQ(editor->text(), "%ARTICLETITLE% %ARTICLETEXT%\r\n<p></p>\r\nok %URL%");
}

// ---------------------------------------------------------------- highlighting

TEST_F(EditorStatusTest, HighlightingFollowsTheKindAndThePalette) {
  // style_at looks through the format ranges the highlighter set on the block's layout for the one
  // covering the position, and gives a default format when none does.
  const auto style_at = [](TemplateEditor* editor, int position) {
    const QTextBlock block = Box(editor)->document()->findBlock(position);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      if (position - block.position() >= range.start &&
          position - block.position() < range.start + range.length)
        return range.format;
    return QTextCharFormat();
  };
  using Style = TemplateHighlighter::Style;
  // Each kind shows its own placeholder as filled and the other kind's as kOtherKind; positions 1
  // and 16 lie inside the first and the second placeholder.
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
    // A dark palette makes the highlighter pick new colours while each range keeps its style, and
    // that re-highlighting counts as no edit.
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

TEST_F(EditorStatusTest, AnUnchangedEditorTakesTheNewFile) {
  // Leaving the window and coming back checks the file on disk; an editor without changes takes
  // the new text quietly and keeps its caret at 5.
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

TEST_F(EditorStatusTest, AChangedEditorAsksWhoseTextToKeep) {
  // Yes takes the file's text and clears the changed mark; No, and Cancel when the box is
  // dismissed, keep the editor's text still marked changed.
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
    // The question offers only Yes and No, with No as the default.
    EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(question.defaultButton, MessageButton::kNo);
    EXPECT_EQ(editor->text(), c.text_after);
    EXPECT_EQ(editor->hasUnsavedChanges(), c.dirty_after);
    EXPECT_EQ(editor->windowTitle().endsWith("*"), c.dirty_after);
    // Whatever the answer, the question leaves the file on disk untouched.
    EXPECT_EQ(dir_.Read("a.html"), "theirs");

    // The same change is not asked about again.
    Leave();
    Activate(editor);
    // The change already asked about is noted, so leaving and coming back again asks nothing new.
    EXPECT_EQ(window_system_.messages.size(), 1u);
    delete editor;
  }
}

TEST_F(EditorStatusTest, OwnSavesAndMissingFilesAreNoChange) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "old");
  QTest::keyClicks(Box(editor), "saved ");
  // The editor's own save is noted as the file on disk, so coming back later does not count it as
  // a change made elsewhere.
  QTest::keyClick(Box(editor), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClicks(Box(editor), "typed ");
  Leave();
  Activate(editor);
  EXPECT_EQ(editor->text(), "saved typed old");
  EXPECT_TRUE(editor->hasUnsavedChanges());

  // Deleted while away: the editor keeps its text; a save writes it again.
  Leave();
  // A file deleted while the window was left is not reported, and the text stays.
  std::remove((dir_ / "a.html").c_str());
  Activate(editor);
  EXPECT_EQ(editor->text(), "saved typed old");
  EXPECT_TRUE(window_system_.messages.empty());

  // A new template that another program creates before the first save.
  TemplateEditor* fresh = Open(TemplateKind::kArticle, "new.html", std::nullopt);
  // A template not yet on disk, created by another program while its editor has no changes, is
  // loaded without a question.
  Leave();
  dir_.Write("new.html", "made elsewhere");
  Activate(fresh);
  EXPECT_EQ(fresh->text(), "made elsewhere");
  EXPECT_FALSE(fresh->hasUnsavedChanges());
  EXPECT_TRUE(window_system_.messages.empty());
}

TEST_F(EditorStatusTest, AnotherEditorsSaveReachesAnUnchangedEditor) {
  TemplateEditor* first = Open(TemplateKind::kArticle, "a.html", "one");
  // Two editors on one file: the second's save reaches the first when it is activated, since the
  // first has no changes to lose.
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
