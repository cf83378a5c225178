// The template editor window: its menus, caption, the Insert menu, closing
// with or without changes, and its layout.
#include "template_windows/template_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <fstream>
#include <optional>
#include <vector>

#include "generator/generator.h"
#include "tests/scripted_window_system.h"
#include "tests/template_editor_fixture.h"
#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"
#include "tests/type_text.h"
#include "window_services/text_codec.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"
#include "workspace/file_system.h"

namespace bm {
namespace {

// The caption an index editor shows before its file name.
const QString kIndexCaption = "Template Editor - Index Template - ";

class TemplateEditorTest : public testing::TemplateEditorFixture {};

// ---------------------------------------------------------------- window

TEST_F(TemplateEditorTest, NewWindowBeforeTheOpenerSetsItUp) {
  // Built directly rather than through Open, so no file or caption name is set yet and the title
  // is plain "Template Editor".
  TemplateEditor editor(TemplateKind::kArticle, Session(), window_system_);
  EXPECT_EQ(editor.windowTitle(), "Template Editor");
  EXPECT_TRUE(editor.isWindow());
  // WA_DeleteOnClose makes closing delete the editor, which is why other checks hold it in a
  // QPointer and ask Gone.
  EXPECT_TRUE(editor.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(editor.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(editor.hasUnsavedChanges());

  QPlainTextEdit* box = Box(&editor);
  ASSERT_NE(box, nullptr);
  const QFont font = box->font();
  // The text box uses the system's fixed-width font at 9 points.
  EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  EXPECT_EQ(font.pointSize(), 9);
  EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());

  // The text box, at the top of the client area below the menu bar, is
  // 7815 x 3855 twips; the status bar lies below it.
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  // At 15 twips per pixel, 7815 x 3855 twips come to 521 x 257 pixels.
  EXPECT_EQ(editor.width(), 521);
  EXPECT_EQ(box->geometry(), QRect(0, 0, 521, 257));
  EXPECT_EQ(ClientHeight(editor), 257 + editor.statusBar()->height());
}

TEST_F(TemplateEditorTest, MenusHoldEveryItem) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "");
  // Each menu's captions in order, with & before the access key and "-" for each separator.
  const struct {
    const char* menu;
    QStringList items;  // captions in order, "-" for the separator
  } menus[] = {
      {"mnuFile", {"&Save", "Preview in &Browser", "-", "&Close Window"}},
      {"mnuEdit",
       {"&Undo", "Re&do", "-", "Cu&t", "&Copy", "&Paste", "-", "Select &All", "-", "&Find...",
        "Find &Next", "&Replace..."}},
      {"mnuInsert", {"&General Variable", "&Index Variable", "&Article Variable"}},
      {"mnuGeneral",
       {"Home Page &URL", "Background &Color", "&Feed URL", "Front &Matter of an Article"}},
      {"mnuIV", {"&Index Contents", "&Pagination", "Index &Title"}},
      {"mnuAV",
       {"Article &Title", "&Article Text", "Article &Keyword", "&Index File Name", "Article &Date",
        "Article Ta&gs"}},
  };
  for (const auto& m : menus) {
    QMenu* menu = editor->findChild<QMenu*>(m.menu);
    ASSERT_NE(menu, nullptr) << m.menu;
    QStringList captions;
    for (QAction* action : menu->actions()) captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, m.items) << m.menu;
  }
  QStringList bar;
  // The menu bar holds only File, Edit and Insert; the three variable submenus hang under Insert.
  for (QAction* action : editor->menuBar()->actions()) bar << action->menu()->objectName() + " " + action->text();
  EXPECT_EQ(bar, (QStringList{"mnuFile &File", "mnuEdit &Edit", "mnuInsert &Insert"}));

  // Every action by object name, with its menu and shortcut; the separators, index title, article
  // tags and front matter have none, so they are reached only through the menus.
  const struct {
    const char* item;
    const char* menu;
    QKeySequence shortcut;
  } items[] = {
      {"mnuSave", "mnuFile", QKeySequence("Ctrl+S")},
      {"mnuPreview", "mnuFile", QKeySequence("Ctrl+Shift+P")},
      {"mnus1", "mnuFile", QKeySequence()},
      {"mnuClose", "mnuFile", QKeySequence("F4")},
      {"mnuUndo", "mnuEdit", QKeySequence("Ctrl+Z")},
      {"mnuRedo", "mnuEdit", QKeySequence("Ctrl+Shift+Z")},
      {"mnus2", "mnuEdit", QKeySequence()},
      {"mnuCut", "mnuEdit", QKeySequence("Ctrl+X")},
      {"mnuCopy", "mnuEdit", QKeySequence("Ctrl+C")},
      {"mnuPaste", "mnuEdit", QKeySequence("Ctrl+V")},
      {"mnus3", "mnuEdit", QKeySequence()},
      {"mnuSelectAll", "mnuEdit", QKeySequence("Ctrl+A")},
      {"mnus4", "mnuEdit", QKeySequence()},
      {"mnuFind", "mnuEdit", QKeySequence("Ctrl+F")},
      {"mnuFindNext", "mnuEdit", QKeySequence("Ctrl+G")},
      {"mnuReplace", "mnuEdit", QKeySequence("Ctrl+H")},
      {"mnuHomePage", "mnuGeneral", QKeySequence("F2")},
      {"mnuBGColor", "mnuGeneral", QKeySequence("F3")},
      {"mnuFeedUrl", "mnuGeneral", QKeySequence("F12")},
      {"mnuIndexContents", "mnuIV", QKeySequence("F5")},
      {"mnuPagination", "mnuIV", QKeySequence("F10")},
      {"mnuArticleTitle", "mnuAV", QKeySequence("F6")},
      {"mnuArticleText", "mnuAV", QKeySequence("F7")},
      {"mnuInsertKeyword", "mnuAV", QKeySequence("F8")},
      {"mnuIndexName", "mnuAV", QKeySequence("F9")},
      {"mnuArticleDate", "mnuAV", QKeySequence("F11")},
      {"mnuIndexTitle", "mnuIV", QKeySequence()},
      {"mnuArticleTags", "mnuAV", QKeySequence()},
      {"mnuFrontMatter", "mnuGeneral", QKeySequence()},
  };
  for (const auto& i : items) {
    QAction* action = editor->findChild<QAction*>(i.item);
    ASSERT_NE(action, nullptr) << i.item;
    EXPECT_EQ(action->shortcut(), i.shortcut) << i.item;
    EXPECT_TRUE(editor->findChild<QMenu*>(i.menu)->actions().contains(action)) << i.item;
  }
}

// ---------------------------------------------------------------- caption

TEST_F(TemplateEditorTest, CaptionNamesTheKindAndMarksUnsavedChanges) {
  // CaptionOf(kind) gives the same caption prefix as kArticleCaption and kIndexCaption for its
  // kind.
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    SCOPED_TRACE(CaptionOf(kind).toStdString());
    TemplateEditor* editor = Open(kind, "News Page.html", "<p>hi</p>");
    const QString clean = CaptionOf(kind) + "News Page.html";
    EXPECT_EQ(editor->windowTitle(), clean);
    EXPECT_FALSE(editor->hasUnsavedChanges());

    // One typed character adds the "*"; the Ctrl+S save removes it and the next edit brings it
    // back.
    QTest::keyClicks(Box(editor), "x");
    EXPECT_EQ(editor->windowTitle(), clean + "*");
    EXPECT_TRUE(editor->hasUnsavedChanges());

    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor->windowTitle(), clean);
    EXPECT_FALSE(editor->hasUnsavedChanges());
    // The caret starts at position 0, so the typed "x" goes in front of "<p>hi</p>".
    EXPECT_EQ(dir_.Read("News Page.html"), "x<p>hi</p>");

    QTest::keyClick(Box(editor), Qt::Key_Delete);
    EXPECT_EQ(editor->windowTitle(), clean + "*");
  }
}

TEST_F(TemplateEditorTest, CaptionAfterAChangeComesFromTheFileName) {
  // The opener's name (as typed) stands until the editor rebuilds the caption.
  TemplateEditor* editor = Open(TemplateKind::kIndex, "Home.HTML", "");
  editor->SetCaptionName("home.html");
  EXPECT_EQ(editor->windowTitle(), kIndexCaption + "home.html");
  QTest::keyClicks(Box(editor), "x");
  EXPECT_EQ(editor->windowTitle(), kIndexCaption + "Home.HTML*");
}

// ---------------------------------------------------------------- insert

TEST_F(TemplateEditorTest, InsertReplacesTheSelectionOrGoesInAtTheCaret) {
  // F2, F3 and F12 are the General items, found in both kinds; the other keys belong to the Insert
  // submenu of their own kind.
  const struct {
    TemplateKind kind;
    Qt::Key key;
    QString placeholder;
  } cases[] = {
      {TemplateKind::kArticle, Qt::Key_F2, "%URL%"},
      {TemplateKind::kIndex, Qt::Key_F2, "%URL%"},
      {TemplateKind::kArticle, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kIndex, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kIndex, Qt::Key_F5, "%INDEXCONTENTS%"},
      {TemplateKind::kArticle, Qt::Key_F6, "%ARTICLETITLE%"},
      {TemplateKind::kArticle, Qt::Key_F7, "%ARTICLETEXT%"},
      {TemplateKind::kArticle, Qt::Key_F8, "%ARTICLEKEYWORD%"},
      {TemplateKind::kArticle, Qt::Key_F9, "%INDEXFILENAME%"},
      {TemplateKind::kArticle, Qt::Key_F11, "%ARTICLEDATE%"},
      {TemplateKind::kArticle, Qt::Key_F12, "%FEEDURL%"},
      {TemplateKind::kIndex, Qt::Key_F12, "%FEEDURL%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placeholder.toStdString());
    TemplateEditor* editor = Open(c.kind, "t.html", "Hello World\r\nBye");
    QPlainTextEdit* box = Box(editor);

    QTextCursor cursor = box->textCursor();
    // Positions 6 to 11 select "World"; the placeholder replaces it, leaving the caret right after
    // it at 6 plus its length with nothing selected.
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);  // "World"
    box->setTextCursor(cursor);
    QTest::keyClick(editor, c.key);
    EXPECT_EQ(editor->text(), "Hello " + c.placeholder + "\r\nBye");
    EXPECT_EQ(box->textCursor().position(), 6 + c.placeholder.size());
    EXPECT_FALSE(box->textCursor().hasSelection());
    EXPECT_TRUE(editor->hasUnsavedChanges());
    EXPECT_TRUE(editor->windowTitle().endsWith("*"));

    // One past the last block's position is after "B", so with no selection the placeholder goes
    // in there and pushes "ye" to its right.
    cursor.setPosition(box->document()->lastBlock().position() + 1);  // "B|ye"
    box->setTextCursor(cursor);
    QTest::keyClick(editor, c.key);
    EXPECT_EQ(editor->text(), "Hello " + c.placeholder + "\r\nB" + c.placeholder + "ye");
    EXPECT_EQ(box->textCursor().position(),
              box->document()->lastBlock().position() + 1 + c.placeholder.size());
    delete editor;
  }
}

TEST_F(TemplateEditorTest, InsertFromTheMenu) {
  TemplateEditor* editor = Open(TemplateKind::kIndex, "t.html", "");
  QMenu* general = editor->findChild<QMenu*>("mnuGeneral");
  // The General submenu stays visible and enabled for an index template too.
  ASSERT_TRUE(general->menuAction()->isVisible() && general->menuAction()->isEnabled());
  editor->findChild<QAction*>("mnuBGColor")->trigger();
  editor->findChild<QAction*>("mnuIndexContents")->trigger();
  // Each insertion leaves the caret after what it put in, so the two placeholders follow one
  // another.
  EXPECT_EQ(editor->text(), "%BGCOLOR%%INDEXCONTENTS%");
  // The example of an article's front matter goes in as a comment.
  editor->findChild<QAction*>("mnuFrontMatter")->trigger();
  // The front-matter item inserts an example block closed by "-->", so it stands in the page as a
  // comment.
  EXPECT_TRUE(editor->text().endsWith(
      "---\r\ntitle: A walk by the river\r\ndate: 2026-12-14\r\ntags: [walks, rivers]\r\n"
      "draft: false\r\nslug: river-walk\r\nsummary: Where the river bends.\r\n---\r\n-->"))
      << editor->text().toStdString();
}

TEST_F(TemplateEditorTest, AccessKeysLeadThroughTheMenus) {
  const struct {
    TemplateKind kind;
    // Alt with the first letter opens the Insert menu, and each further letter goes to whichever
    // popup is open, or to the window when none is.
    const char* keys;  // after Alt+the first letter, each letter to the open menu
    QString text;
  } cases[] = {
      {TemplateKind::kArticle, "IAT", "%ARTICLETITLE%"},
      {TemplateKind::kArticle, "IGU", "%URL%"},
      {TemplateKind::kArticle, "IGC", "%BGCOLOR%"},
      {TemplateKind::kIndex, "III", "%INDEXCONTENTS%"},
      {TemplateKind::kArticle, "IAD", "%ARTICLEDATE%"},
      {TemplateKind::kIndex, "IGF", "%FEEDURL%"},
      {TemplateKind::kIndex, "IIT", "%INDEXTITLE%"},
      {TemplateKind::kArticle, "IAG", "%TAGS%"},
      // The hidden submenu has no access key.
      {TemplateKind::kIndex, "IAT", ""},
      {TemplateKind::kArticle, "IIA", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TemplateEditor* editor = Open(c.kind, "t.html", "");
    QTest::keyClick(Box(editor), Qt::Key(c.keys[0]), Qt::AltModifier);
    for (const char* key = c.keys + 1; *key; ++key) {
      QWidget* menu = QApplication::activePopupWidget();
      QTest::keyClick(menu ? menu : editor, Qt::Key(*key));
    }
    while (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    EXPECT_EQ(editor->text(), c.text);
    delete editor;
  }
}

TEST_F(TemplateEditorTest, FileMenuSavesAndClosesByAccessKey) {
  dir_.MakeDir("ArticleTemplates");
  // QPointer turns null when the editor deletes itself on closing, which Gone checks.
  QPointer<TemplateEditor> editor =
      Open(TemplateKind::kArticle, "ArticleTemplates/new.html", std::nullopt);
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  // S in the File menu saves; the file did not exist yet, so the lists are read again once.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
  EXPECT_EQ(dir_.Read("ArticleTemplates/new.html"), "");
  EXPECT_EQ(refills_, 1);
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
  EXPECT_TRUE(Gone(editor));
}

TEST_F(TemplateEditorTest, TheOtherKindsItemsCannotBeReached) {
  const struct {
    TemplateKind kind;
    const char* hidden;
    const char* shown;
    std::vector<Qt::Key> keys;
  } cases[] = {
      {TemplateKind::kArticle, "mnuIV", "mnuAV", {Qt::Key_F5, Qt::Key_F10}},
      {TemplateKind::kIndex, "mnuAV", "mnuIV", {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden);
    TemplateEditor* editor = Open(c.kind, "t.html", "text");
    QMenu* hidden = editor->findChild<QMenu*>(c.hidden);
    QMenu* shown = editor->findChild<QMenu*>(c.shown);
    EXPECT_FALSE(hidden->menuAction()->isVisible());
    EXPECT_FALSE(hidden->menuAction()->isEnabled());
    EXPECT_TRUE(shown->menuAction()->isVisible());
    EXPECT_TRUE(shown->menuAction()->isEnabled());

    for (Qt::Key key : c.keys) {
      QTest::keyClick(editor, key);
      QTest::keyClick(Box(editor), key);
    }
    EXPECT_EQ(editor->text(), "text");
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_EQ(editor->windowTitle(), CaptionOf(c.kind) + "t.html");
    delete editor;
  }
}

// ---------------------------------------------------------------- closing

TEST_F(TemplateEditorTest, ClosingWithoutChangesAsksNothing) {
  // The title bar's close, the Close Window item and its F4 shortcut all close quietly when
  // nothing has changed.
  enum class How { kTitleBar, kMenu, kF4 };
  for (How how : {How::kTitleBar, How::kMenu, How::kF4}) {
    QPointer<TemplateEditor> editor = Open(TemplateKind::kIndex, "i.html", "idx");
    switch (how) {
      case How::kTitleBar:
        editor->close();
        break;
      case How::kMenu:
        editor->findChild<QAction*>("mnuClose")->trigger();
        break;
      case How::kF4:
        QTest::keyClick(editor, Qt::Key_F4);
        break;
    }
    EXPECT_TRUE(Gone(editor)) << int(how);
    EXPECT_TRUE(window_system_.messages.empty());
    EXPECT_EQ(dir_.Read("i.html"), "idx");
  }
}

// Yes saves and closes, No drops the changes and closes, Cancel (also Esc,
// which the box answers as Cancel) keeps the editor open with its changes.
TEST_F(TemplateEditorTest, ClosingWithChangesAsksWhetherToSave) {
  const struct {
    MessageButton answer;
    const char* file_after;
    bool stays_open;
  } cases[] = {
      {MessageButton::kYes, "new old", false},
      {MessageButton::kNo, "old", false},
      {MessageButton::kCancel, "old", true},
  };
  for (const auto& c : cases) {
    QPointer<TemplateEditor> editor = Open(TemplateKind::kArticle, "a.html", "old");
    QTest::keyClicks(Box(editor), "new ");
    window_system_.messages.clear();
    // The answer is set before F4, since the close asks the question during the key press.
    window_system_.AnswerMessage(c.answer);
    QTest::keyClick(editor, Qt::Key_F4);
    ASSERT_EQ(window_system_.messages.size(), 1u);
    const MessageRequest& question = window_system_.messages[0];
    EXPECT_EQ(question.text, "Would you like to save your changes first?");
    EXPECT_EQ(question.title, "Save Change?");
    EXPECT_EQ(question.icon, MessageIcon::kQuestion);
    EXPECT_EQ(question.buttons, MessageButtons::kYesNoCancel);
    EXPECT_EQ(question.defaultButton, MessageButton::kYes);
    // Yes saves before closing, so only that case leaves "new old" in the file.
    EXPECT_EQ(dir_.Read("a.html"), c.file_after);
    if (!c.stays_open) {
      EXPECT_TRUE(Gone(editor));
      continue;
    }
    ASSERT_FALSE(Gone(editor));
    EXPECT_TRUE(editor->hasUnsavedChanges());
    EXPECT_EQ(editor->text(), "new old");
    // When the question is asked again at the next close, No drops the changes and the editor
    // goes.
    window_system_.AnswerMessage(MessageButton::kNo);
    editor->close();
    EXPECT_TRUE(Gone(editor));
  }
}

TEST_F(TemplateEditorTest, ClosingStaysOpenWhenItsSaveFails) {
  UseMemory();
  QPointer<TemplateEditor> editor = Open(TemplateKind::kArticle, "a.html", "old");
  QTest::keyClicks(Box(editor), "new ");
  memory_.FailOn(MemoryFileSystem::Op::kRename, "/t/a.html", ENOSPC);
  // The two answers go to the two boxes in order: Yes to the save question, OK to the message that
  // the save failed.
  window_system_.AnswerMessage(MessageButton::kYes);  // save first?
  window_system_.AnswerMessage(MessageButton::kOk);   // the save failed
  editor->close();
  ASSERT_EQ(window_system_.messages.size(), 2u);
  EXPECT_EQ(window_system_.messages[1].icon, MessageIcon::kCritical);
  // A save that fails stops the close: the window stays shown with its text and its changed mark,
  // and the file still holds "old".
  ASSERT_FALSE(Gone(editor));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "new old");
  EXPECT_TRUE(editor->hasUnsavedChanges());
  EXPECT_EQ(memory_.Contents("/t/a.html"), "old");

  // With the disk back, the next close saves and closes.
  memory_.ClearFaults();
  window_system_.AnswerMessage(MessageButton::kYes);
  editor->close();
  EXPECT_TRUE(Gone(editor));
  EXPECT_EQ(memory_.Contents("/t/a.html"), "new old");
}

// ---------------------------------------------------------------- layout

TEST_F(TemplateEditorTest, TextBoxFillsTheClientArea) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "");
  QPlainTextEdit* box = Box(editor);
  editor->resize(700, 480);
  const auto above_status_bar = [editor] {
    return ClientHeight(*editor) - editor->statusBar()->height();
  };
  // After the resize the text box spans the full width and all the height down to the status bar,
  // just below the menu bar.
  EXPECT_EQ(box->geometry(), QRect(0, 0, 700, above_status_bar()));
  EXPECT_EQ(box->mapTo(editor, QPoint(0, 0)), QPoint(0, editor->menuBar()->height()));

  editor->setWindowState(Qt::WindowMinimized);
  // Minimizing and restoring keep that layout; the height over 400 shows the box was not left
  // collapsed.
  editor->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(box->geometry(), QRect(0, 0, 700, above_status_bar()));
  EXPECT_GT(box->height(), 400);
}

}  // namespace
}  // namespace bm
