// The template editor's tools: the shortcuts, the Edit menu, and find and
// replace.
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

// Every test opens its editors through the fixture's Open and reaches their parts through the
// fixture's helpers; this subclass adds nothing of its own.
class EditorToolsTest : public testing::EditorToolsFixture {};

// ---------------------------------------------------------------- keys

TEST_F(EditorToolsTest, NoTwoCommandsShareAKey) {
  // Both kinds are checked because the kind decides which Insert items the window offers, and so
  // which keys are bound.
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplateEditor* editor = Open(kind, "t.html", "");
    Bar(editor)->ShowReplace();  // its shortcuts count while it is shown
    QStringList keys;
    for (QAction* action : editor->findChildren<QAction*>())
      for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
    // QShortcut objects are counted with the action shortcuts, since a key bound twice across the
    // two would be ambiguous in either case.
    for (QShortcut* shortcut : editor->findChildren<QShortcut*>()) keys << shortcut->key().toString();
    QStringList unique = keys;
    unique.removeDuplicates();
    // On failure, the whole key list is printed so the key bound twice can be found in it.
    EXPECT_EQ(keys.size(), unique.size()) << keys.join(" ").toStdString();

    QStringList access;
    for (QAction* menu : editor->menuBar()->actions()) access << menu->text().section('&', 1, 1).left(1);
    EXPECT_EQ(access, (QStringList{"F", "E", "I"}));
    // Each kind gets its own editor, so no menus or shortcuts are left over from the other kind.
    delete editor;
  }
}

// The File and Insert shortcuts act on the template wherever the focus is
// in the window: in the text, in the find field or in the replace field.
TEST_F(EditorToolsTest, EveryMenuShortcutStillDoesWhatItDid) {
  // An empty inserts string means that the key leaves the text as it was for that kind. For
  // example, F5 in an article template inserts nothing, because its placeholder belongs to index
  // pages. F4 is not in this table, since the loop below uses it to close the window.
  const struct {
    TemplateKind kind;
    Qt::Key key;
    const char* inserts;
  } keys[] = {
      {TemplateKind::kArticle, Qt::Key_F2, "%URL%"},
      {TemplateKind::kArticle, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kArticle, Qt::Key_F5, ""},  // an index placeholder
      {TemplateKind::kArticle, Qt::Key_F10, ""},
      {TemplateKind::kArticle, Qt::Key_F6, "%ARTICLETITLE%"},
      {TemplateKind::kArticle, Qt::Key_F7, "%ARTICLETEXT%"},
      {TemplateKind::kArticle, Qt::Key_F8, "%ARTICLEKEYWORD%"},
      {TemplateKind::kArticle, Qt::Key_F9, "%INDEXFILENAME%"},
      {TemplateKind::kArticle, Qt::Key_F11, "%ARTICLEDATE%"},
      {TemplateKind::kArticle, Qt::Key_F12, "%FEEDURL%"},
      {TemplateKind::kIndex, Qt::Key_F2, "%URL%"},
      {TemplateKind::kIndex, Qt::Key_F3, "%BGCOLOR%"},
      {TemplateKind::kIndex, Qt::Key_F5, "%INDEXCONTENTS%"},
      {TemplateKind::kIndex, Qt::Key_F10, "%PAGINATION%"},
      {TemplateKind::kIndex, Qt::Key_F6, ""},
      {TemplateKind::kIndex, Qt::Key_F9, ""},
      {TemplateKind::kIndex, Qt::Key_F11, ""},
      {TemplateKind::kIndex, Qt::Key_F12, "%FEEDURL%"},
  };
  enum class Focus { kText, kFindField, kReplaceField };
  // Every row runs with the focus in each of three places, so 18 keys give 54 freshly opened
  // editors.
  for (Focus focus : {Focus::kText, Focus::kFindField, Focus::kReplaceField}) {
    for (const auto& k : keys) {
      SCOPED_TRACE(::testing::Message() << "focus " << int(focus) << ", key "
                                        << QKeySequence(k.key).toString().toStdString());
      // A QPointer is used so that, after F4 closes the window, the check at the end can see it
      // was deleted without touching a dangling pointer.
      QPointer<TemplateEditor> editor = Open(k.kind, "t.html", "<p></p>");
      // Offset 3 lies between "<p>" and "</p>", so an insertion gives "<p>X</p>" and no insertion
      // leaves "<p></p>".
      PutCaret(editor, 3);
      QWidget* target = Box(editor);
      if (focus != Focus::kText) {
        Bar(editor)->ShowReplace();
        // The field holds "p" so that the check below can see the key was not typed into the
        // focused field.
        FindField(editor)->setText("p");
        target = focus == Focus::kFindField ? FindField(editor) : ReplaceField(editor);
        target->setFocus();
      }
      QTest::keyClick(target, k.key);
      EXPECT_EQ(editor->text(), "<p>" + QString(k.inserts) + "</p>");
      EXPECT_EQ(FindField(editor)->text(), focus == Focus::kText ? "" : "p");

      // Ctrl+S must save even from a find or replace field; the bytes read back from the file must
      // match the text shown.
      QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(dir_.Read("t.html"), "<p>" + std::string(k.inserts) + "</p>");
      EXPECT_FALSE(editor->hasUnsavedChanges());

      QTest::keyClick(target, Qt::Key_F4);
      // The window's deletion is deferred, so posted DeferredDelete events are run here before the
      // QPointer can read null.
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
      // Submenus whose action is hidden are not offered, so they are left out of what the window
      // offers.
      if (!submenu->menuAction()->isVisible()) continue;
      for (QAction* item : submenu->actions()) {
        if (item->objectName() == "mnuFrontMatter") continue;  // an example, no placeholder
        // The box is cleared before each item, so editor->text() holds exactly what that one item
        // inserts.
        Box(editor)->clear();
        item->trigger();
        offered << editor->text();
      }
    }
    QStringList filled;
    for (std::string_view placeholder : PlaceholdersFilledIn(kind))
      filled << QString::fromLatin1(placeholder);
    // Both lists are sorted because the menu order need not follow the order of
    // PlaceholdersFilledIn; only the sets are compared.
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
    // This is the selection after the item runs. Only Select All selects anything, and it gives
    // the whole text "one two".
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
    // Alt+E should leave the Edit menu open as the active popup; the next key goes to that menu.
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "mnuEdit");
    // A Qt key code for an upper-case letter is its ASCII code, so 'A' becomes Qt::Key_A.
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
  // All three items start disabled, because CreateEditMenu disables them on creation and only the
  // box's availability signals turn them on.
  EXPECT_FALSE(item("mnuUndo")->isEnabled());
  EXPECT_FALSE(item("mnuCut")->isEnabled());
  EXPECT_FALSE(item("mnuCopy")->isEnabled());

  // Selecting all makes the box emit copyAvailable(true), which turns on Cut and Copy together.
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
  // The cut put "one two" on the clipboard, so pasting into the empty text restores it.
  item("mnuPaste")->trigger();
  EXPECT_EQ(editor->text(), "one two");
  Box(editor)->selectAll();
  item("mnuCopy")->trigger();
  // End drops the selection and puts the caret last, so the paste appends: "one two" plus "one
  // two".
  QTest::keyClick(Box(editor), Qt::Key_End);
  item("mnuPaste")->trigger();
  EXPECT_EQ(editor->text(), "one twoone two");

  // The keys do the same in the text.
  QTest::keyClick(Box(editor), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "");
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "one twoone two");
  // Redo is Ctrl+Shift+Z, as kEditItems binds it.
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor->text(), "");
  QTest::keyClick(Box(editor), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "one twoone two");

  // In the find field the same keys edit the field, not the template.
  Bar(editor)->ShowFind();
  // In the field, the paste gives "two", Ctrl+A and Ctrl+X empty the field, and Ctrl+Z brings
  // "two" back. The template is untouched throughout.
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
  // The line break counts as one position in the document, so "one" starts at 0, 8 and 16, and the
  // second line starts at 12.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "one Two one\r\ntwo one");
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Bar(editor)->isVisible());
  EXPECT_FALSE(ReplaceField(editor)->isVisible());
  EXPECT_TRUE(FindField(editor)->hasFocus());

  QTest::keyClicks(FindField(editor), "one");
  QTest::keyClick(FindField(editor), Qt::Key_Return);
  EXPECT_EQ(SelectionStart(editor), 0);
  // The keypad Enter finds the next match, just as Return does.
  QTest::keyClick(FindField(editor), Qt::Key_Enter);
  EXPECT_EQ(SelectionStart(editor), 8);
  QTest::keyClick(FindField(editor), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(SelectionStart(editor), 16);
  EXPECT_EQ(FindResult(editor), "");
  // From 16 there is no later match, so the search wraps to 0 and reports the wrap.
  QTest::keyClick(Box(editor), Qt::Key_G, Qt::ControlModifier);  // Ctrl+G from the text too
  EXPECT_EQ(SelectionStart(editor), 0);
  EXPECT_EQ(FindResult(editor), "Continued from the top");
  // Shift+Return searches backward from 0, wraps to the end and lands on 16.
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

  // When nothing matches, FindNext returns false and leaves the previous selection at 12 as it
  // was.
  FindField(editor)->setText("three");
  EXPECT_FALSE(Bar(editor)->FindNext());
  EXPECT_EQ(FindResult(editor), "Not found");
  EXPECT_EQ(Selected(editor), "two");  // the selection stays

  QTest::keyClick(FindField(editor), Qt::Key_Escape);
  EXPECT_FALSE(Bar(editor)->isVisible());
  EXPECT_TRUE(Box(editor)->hasFocus());
  // Finding alone never edits the text, so closing the bar leaves the template unchanged and
  // unmodified.
  EXPECT_EQ(editor->text(), "one Two one\r\ntwo one");
  EXPECT_FALSE(editor->hasUnsavedChanges());
}

TEST_F(EditorToolsTest, FindStartsWithTheSelectedTextAndFindNextOpensAnEmptyBar) {
  // "%URL%" runs from 3 to 7, the break sits at 12, and the second "%URL%" starts at 15.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "<b>%URL%</b>\r\nx %URL%");
  QTest::keyClick(Box(editor), Qt::Key_G, Qt::ControlModifier);  // nothing to find yet
  EXPECT_TRUE(Bar(editor)->isVisible());
  // Esc sent to the window, not only to the field, closes the bar.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(Bar(editor)->isVisible());

  QTextCursor cursor = Box(editor)->textCursor();
  cursor.setPosition(3);
  cursor.setPosition(8, QTextCursor::KeepAnchor);
  Box(editor)->setTextCursor(cursor);
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(FindField(editor)->text(), "%URL%");
  EXPECT_EQ(FindField(editor)->selectedText(), "%URL%");  // typing replaces it
  // The search runs from the selection's end at 8, so the next match is the one at 15.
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
  // Each edge is mapped into the window's coordinates, so widgets with different parents can be
  // compared.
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
    // The bar takes its height from the text box, not from the window: the box shrinks by exactly
    // the bar's height.
    EXPECT_EQ(Box(editor)->height() + Bar(editor)->height(), text_height);
  }
  // After the window is resized, the bar still sits on the status bar.
  editor->resize(700, 500);
  EXPECT_EQ(bottom_of(Bar(editor)), top_of(status));
  // Closing the bar gives its room back to the box.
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
  // The second click replaces the selected "x" at 0 and then selects the next match, the "X",
  // since case is ignored.
  replace->click();
  EXPECT_EQ(editor->text(), "%URL% X x");
  EXPECT_EQ(Selected(editor), "X");
  QTest::keyClick(ReplaceField(editor), Qt::Key_Return);  // Enter in the field replaces
  EXPECT_EQ(editor->text(), "%URL% %URL% x");
  // "%URL%" holds no "x", so once the last "x" is replaced the search finds nothing.
  replace->click();
  EXPECT_EQ(editor->text(), "%URL% %URL% %URL%");
  EXPECT_EQ(FindResult(editor), "Not found");
  EXPECT_TRUE(editor->hasUnsavedChanges());
}

// Tab goes from Find to Replace with, then through the buttons: typed
// replacement text lands in its field. In the Find bar, Tab skips the
// hidden row.
TEST_F(EditorToolsTest, TabGoesFromFindToReplaceWithThenTheButtons) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "a b a");
  QTest::keyClick(Box(editor), Qt::Key_H, Qt::ControlModifier);
  ASSERT_TRUE(FindField(editor)->hasFocus());
  // Tab should follow this order; the hidden-field case is checked at the end.
  const char* const order[] = {"txtReplace", "cmdFindNext", "cmdReplace", "cmdReplaceAll",
                               "chkMatchCase", "cmdCloseFind"};
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
  }

  // Typed as a user types: "a" to find, Tab, "c" to replace with.
  FindField(editor)->setFocus();
  // Selecting all first lets the typed "a" replace whatever the field held.
  FindField(editor)->selectAll();
  QTest::keyClicks(FindField(editor), "a");
  // Tab takes the focus to txtReplace, as the order above shows, so the "c" lands there.
  QTest::keyClick(FindField(editor), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "c");
  Child<QPushButton>(editor, "cmdReplaceAll")->click();
  EXPECT_EQ(editor->text(), "c b c");

  Bar(editor)->Close();
  QTest::keyClick(Box(editor), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(FindField(editor)->hasFocus());
  // With the replace row hidden, Tab skips txtReplace and goes straight to cmdFindNext.
  QTest::keyClick(FindField(editor), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdFindNext");
}

TEST_F(EditorToolsTest, ReplaceAllIsOneUndoStep) {
  const std::string original = "cat Cat\r\nCAT cat! concat";
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", original);
  // Typing "A " makes an undo step of its own, so the test can see where Replace All's single step
  // stops.
  QTest::keyClicks(Box(editor), "A ");  // an earlier step of its own
  QTest::keyClick(Box(editor), Qt::Key_H, Qt::ControlModifier);
  QTest::keyClicks(FindField(editor), "cat");
  // If replacements were searched again, each "cats" would match once more; the count of 5 below
  // shows each match is replaced only once.
  QTest::keyClicks(ReplaceField(editor), "cats");  // holds what it replaces
  Child<QPushButton>(editor, "cmdReplaceAll")->click();
  // Ignoring case, "cat" occurs five times: cat, Cat, CAT, cat! and the end of concat.
  EXPECT_EQ(editor->text(), "A cats cats\r\ncats cats! concats");
  EXPECT_EQ(FindResult(editor), "5 replaced");
  EXPECT_TRUE(editor->hasUnsavedChanges());

  Child<QAction>(editor, "mnuUndo")->trigger();
  // The expected text is built from the original bytes decoded with FromCp1252, so it is compared
  // with what the editor shows.
  EXPECT_EQ(editor->text(), "A " + FromCp1252(original));
  Child<QAction>(editor, "mnuRedo")->trigger();
  EXPECT_EQ(editor->text(), "A cats cats\r\ncats cats! concats");
  // Two undo steps remove first the Replace All and then the typed "A ".
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), FromCp1252(original));

  Child<QCheckBox>(editor, "chkMatchCase")->setChecked(true);
  // With match case, only the three lower-case matches change: cat, cat! and concat.
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 3);
  EXPECT_EQ(editor->text(), "cats Cat\r\nCAT cats! concats");
  FindField(editor)->setText("dog");
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 0);
  EXPECT_EQ(FindResult(editor), "Not found");
  // An empty find field replaces nothing and returns 0.
  FindField(editor)->clear();
  EXPECT_EQ(Bar(editor)->ReplaceAll(), 0);
}

}  // namespace
}  // namespace bm
