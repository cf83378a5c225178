// The main window's template lists: sorted, their Edit and Delete buttons
// following the selection, and New, Edit and Delete with the editors they
// open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "library/template_library.h"
#include "template_windows/template_editor.h"
#include "template_windows/template_kind_widgets.h"
#include "tests/main_window_fixture.h"
#include "ui/main_window.h"
#include "window_services/controls.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

// Fills the workspace's template folders with WriteTemplate, opens the main window, and drives its
// Article and Index lists: sorting and filtering, the Edit and Delete buttons following the
// selection, and re-reading the folders. It also covers New, Edit and Delete, including the editor
// windows they open. Answers for the fake window system ws_ are queued before each click, and the
// questions it recorded are checked afterwards. Editors are found through OnlyEditor() and
// Editors(), and each one is closed and its deletion flushed before the next case. One test swaps
// in an in-memory file system to make a removal fail.
class TemplateListsTest : public testing::MainWindowTest {};

TEST_F(TemplateListsTest, ListsAreSortedWithoutRegardToCaseAndShowOnlyTemplates) {
  for (const char* name : {"zebra.html", "Apple.HTM", "mango.HTML", "banana.htm"})
    WriteTemplate(TemplateKind::kArticle, name);
  // A .txt file, a file in a subfolder, and a folder whose name ends in .html must all stay out of
  // the list.
  WriteTemplate(TemplateKind::kArticle, "readme.txt");
  WriteTemplate(TemplateKind::kArticle, "nested/inner.html");
  dir_.MakeDir("ArticleTemplates/folder.html");
  WriteTemplate(TemplateKind::kIndex, "Index.html");

  Open();
  // .htm and .HTML count as templates too, and "Apple" sorts before "banana" despite its capital
  // letter.
  EXPECT_EQ(Rows(List(TemplateKind::kArticle)),
            (QStringList{"Apple.HTM", "banana.htm", "mango.HTML", "zebra.html"}));
  EXPECT_EQ(Rows(List(TemplateKind::kIndex)), QStringList{"Index.html"});
}

TEST_F(TemplateListsTest, EditAndDeleteFollowTheSelection) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  MainWindow& window = Open();

  // Loading selected the first row of the list that has rows.
  ListBox* articles = List(TemplateKind::kArticle);
  EXPECT_EQ(articles->selectedPosition(), 0);
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  EXPECT_TRUE(Button("cmdDeleteArticle")->isEnabled());
  // The Index list has no rows, so nothing is selected and only its New button works.
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), -1);
  EXPECT_FALSE(Button("cmdEditIndex")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteIndex")->isEnabled());
  EXPECT_TRUE(Button("cmdNewIndex")->isEnabled());

  // A user's click marks the project changed.
  ClickRow(articles, 1);
  EXPECT_EQ(articles->selectedPosition(), 1);
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");

  // The program clearing the selection disables both buttons.
  articles->setSelectedPosition(-1);
  EXPECT_FALSE(Button("cmdEditArticle")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteArticle")->isEnabled());

  // Refilling keeps the selection by name and is not a change; when the
  // selected template is gone, nothing is selected and both are disabled.
  articles->setSelectedPosition(0);
  SaveUnchanged();
  WriteTemplate(TemplateKind::kArticle, "0.html");
  Session().RefreshTemplates();
  // The new "0.html" moves a.html to row 1, yet it stays selected because the selection is kept by
  // name.
  EXPECT_EQ(Rows(articles), (QStringList{"0.html", "a.html", "b.html"}));
  EXPECT_EQ(articles->selectedText(), "a.html");
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  std::filesystem::remove(TemplateFolder(TemplateKind::kArticle) + "a.html");
  Session().RefreshTemplates();
  EXPECT_EQ(articles->selectedPosition(), -1);
  EXPECT_FALSE(Button("cmdEditArticle")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteArticle")->isEnabled());
  EXPECT_FALSE(Session().changed());
  EXPECT_EQ(window.windowTitle(), kSavedCaption);
}

TEST_F(TemplateListsTest, NewOpensAnEditorNamedAsTyped) {
  WriteTemplate(TemplateKind::kArticle, "Existing.html", "<p>old</p>");
  WriteTemplate(TemplateKind::kIndex, "Existing.html", "<ul>old</ul>");
  const struct {
    const char* typed;
    const char* caption_name;
    const char* file;  // inside the kind's folder
    bool exists;
  } cases[] = {
      {"plain", "plain.html", "plain.html", false},
      {"page.htm", "page.htm", "page.htm", false},
      {"notes.txt", "notes.txt", "notes.txt", false},
      {"   ", "   .html", "   .html", false},
      {"Existing.html", "Existing.html", "Existing.html", true},
      {"existing.HTML", "existing.HTML", "Existing.html", true},  // the same file in another case
      {"EXISTING", "EXISTING.html", "Existing.html", true},
  };
  Open();
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(info.list) + ": " + c.typed);
      ws_.messages.clear();
      ws_.AnswerTemplateName(c.typed);
      if (c.exists) ws_.AnswerMessage(MessageButton::kOk);
      Button(info.newButton)->click();

      TemplateEditor* editor = OnlyEditor();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->kind(), kind);
      EXPECT_EQ(editor->windowTitle(),
                QString::fromLatin1(info.editorCaption.data()) + c.caption_name);
      EXPECT_EQ(editor->filePath(),
                c.exists ? ResolvePath(workspace_.fs(), TemplateFolder(kind) + c.file)
                         : TemplatePath(workspace_, kind, c.file));
      EXPECT_FALSE(editor->hasUnsavedChanges());
      // The editor hides the submenu that belongs to the other kind.
      EXPECT_FALSE(Offers(editor, info.hiddenSubmenu.data()));
      if (c.exists) {
        ASSERT_EQ(ws_.messages.size(), 1u);
        EXPECT_EQ(ws_.messages[0].text, "That file already exists, click OK to open it.");
        EXPECT_EQ(ws_.messages[0].title, "File Exists!");
        EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
        EXPECT_EQ(ws_.messages[0].buttons, MessageButtons::kOk);
        EXPECT_EQ(editor->text(), kind == TemplateKind::kArticle ? "<p>old</p>" : "<ul>old</ul>");
      } else {
        EXPECT_TRUE(ws_.messages.empty());
        EXPECT_EQ(editor->text(), "");
      }
      editor->close();
      // The closed editor must be destroyed now, or OnlyEditor in the next case would find two
      // editors.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // New writes nothing.
  EXPECT_FALSE(dir_.Exists("ArticleTemplates/plain.html"));
  // One name question per case for each of the two kinds: 2 × 7 = 14.
  EXPECT_EQ(ws_.templateNameQuestions, 2 * static_cast<int>(std::size(cases)));
}

TEST_F(TemplateListsTest, NewWithoutANameOrWithARefusedNameOpensNothing) {
  const struct {
    QString typed;
    bool refused;
  } cases[] = {
      {"", false},  // Cancel, the close box, or Create with nothing typed
      {"../escape", true},
      {"sub/page.html", true},
      {"back\\slash", true},
      {".", true},
      {"..", true},
      {QString("nul") + QChar(0) + "x", true},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ws_.messages.clear();
    ws_.AnswerTemplateName(c.typed);
    if (c.refused) ws_.AnswerMessage(MessageButton::kOk);
    Button("cmdNewArticle")->click();
    EXPECT_TRUE(Editors().empty());
    if (c.refused) {
      ASSERT_EQ(ws_.messages.size(), 1u);
      EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
      // The refusal quotes the name exactly as typed.
      EXPECT_TRUE(ws_.messages[0].text.contains(c.typed)) << ws_.messages[0].text.toStdString();
    } else {
      EXPECT_TRUE(ws_.messages.empty());
    }
  }
  EXPECT_FALSE(dir_.Exists("escape.html"));
  EXPECT_FALSE(Session().changed());
}

// The new template joins its list at its first save and is chosen there;
// the other list keeps its choice.
TEST_F(TemplateListsTest, NewTemplatesFirstSaveChoosesItAndKeepsTheOtherList) {
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kIndex, "index.html");
  WriteTemplate(TemplateKind::kIndex, "other.html");
  Open();
  // The Index list's choice is set to row 1 so the test can check that saving the article leaves
  // it alone.
  List(TemplateKind::kIndex)->setSelectedPosition(1);

  ws_.AnswerTemplateName("c");
  Button("cmdNewArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), QStringList{"b.html"});  // not before its save
  ASSERT_TRUE(editor->Save());

  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), (QStringList{"b.html", "c.html"}));
  // c.html sorts after b.html, so it is chosen at row 1.
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedPosition(), 1);
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), 1);
  for (TemplateKind kind : kKinds) {
    EXPECT_TRUE(Button(Info(kind).editButton)->isEnabled());
    EXPECT_TRUE(Button(Info(kind).deleteButton)->isEnabled());
  }
  EXPECT_EQ(Session().chosenTemplateName(TemplateKind::kArticle), "c.html");
}

// After a Delete its neighbour is chosen: the next template, or the one
// before the last; the other list keeps its choice.
TEST_F(TemplateListsTest, DeleteChoosesTheNeighbourAndKeepsTheOtherList) {
  const struct {
    int deleted_row;
    QStringList left;
    int chosen_after;
  } cases[] = {
      {0, {"b.html", "c.html"}, 0},
      {1, {"a.html", "c.html"}, 1},
      {2, {"a.html", "b.html"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted_row);
    for (const char* name : {"a.html", "b.html", "c.html"})
      WriteTemplate(TemplateKind::kArticle, name);
    WriteTemplate(TemplateKind::kIndex, "i.html");
    WriteTemplate(TemplateKind::kIndex, "j.html");
    Open();
    List(TemplateKind::kIndex)->setSelectedPosition(1);
    List(TemplateKind::kArticle)->setSelectedPosition(c.deleted_row);
    // The Yes answer is queued for the delete question.
    ws_.AnswerMessage(MessageButton::kYes);
    Button("cmdDeleteArticle")->click();
    EXPECT_EQ(Rows(List(TemplateKind::kArticle)), c.left);
    EXPECT_EQ(List(TemplateKind::kArticle)->selectedPosition(), c.chosen_after);
    EXPECT_TRUE(Button("cmdDeleteArticle")->isEnabled());
    EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), 1);
  }
}

// Files another program adds or removes show when the window is activated,
// each list keeping its choice by name.
TEST_F(TemplateListsTest, TheListsAreReadAgainWhenTheWindowIsActivated) {
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kIndex, "i.html");
  MainWindow& window = Open();
  List(TemplateKind::kArticle)->setSelectedPosition(0);
  SaveUnchanged();
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kIndex, "j.html");
  std::filesystem::remove(TemplateFolder(TemplateKind::kIndex) + "i.html");

  // Another window takes the activation and the main window gets it back, which triggers the
  // re-read.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), (QStringList{"a.html", "b.html"}));
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedText(), "b.html");
  EXPECT_EQ(Rows(List(TemplateKind::kIndex)), QStringList{"j.html"});
  // i.html was the only index template and is gone. The new j.html is not chosen in its place.
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), -1);
  EXPECT_FALSE(Session().changed()) << "what another program did is no change of the project";
}

TEST_F(TemplateListsTest, EditAndDoubleClickOpenTheSelectedTemplate) {
  for (TemplateKind kind : kKinds) {
    WriteTemplate(kind, "first.html", "one");
    WriteTemplate(kind, "Second.htm", "two");
  }
  Open();
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (bool by_double_click : {false, true}) {
      SCOPED_TRACE(std::string(info.list) + (by_double_click ? " double-click" : " Edit"));
      ListBox* list = List(kind);
      if (by_double_click) {
        // Double-clicking row 1 both selects it and opens it, without pressing Edit.
        DoubleClickRow(list, 1);
      } else {
        ClickRow(list, 1);
        Button(info.editButton)->click();
      }
      TemplateEditor* editor = OnlyEditor();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->kind(), kind);
      EXPECT_EQ(editor->filePath(), TemplatePath(workspace_, kind, "Second.htm"));
      EXPECT_EQ(editor->text(), "two");
      EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(info.editorCaption.data()) + "Second.htm");
      EXPECT_FALSE(editor->hasUnsavedChanges());
      EXPECT_FALSE(Offers(editor, info.hiddenSubmenu.data()));
      // The editor still offers the View submenu for its own kind.
      EXPECT_TRUE(Offers(editor, kind == TemplateKind::kArticle ? "mnuAV" : "mnuIV"));
      editor->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(TemplateListsTest, DoubleClickWithoutASelectionOpensNothing) {
  WriteTemplate(TemplateKind::kIndex, "only.html");
  Open();
  ListBox* list = List(TemplateKind::kIndex);
  list->setSelectedPosition(-1);
  // A double-click on empty space below the rows selects nothing.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(5, list->viewport()->height() - 3));
  EXPECT_EQ(list->selectedPosition(), -1);
  EXPECT_TRUE(Editors().empty());
}

TEST_F(TemplateListsTest, EditOfAVanishedTemplateSaysSoAndOpensNoEditor) {
  WriteTemplate(TemplateKind::kArticle, "gone.html");
  Open();
  // The file is removed after Open, so the list still shows it and Edit tries to load a missing
  // file.
  std::filesystem::remove(TemplateFolder(TemplateKind::kArticle) + "gone.html");
  ws_.AnswerMessage(MessageButton::kOk);
  Button("cmdEditArticle")->click();
  EXPECT_TRUE(Editors().empty());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[0].text.contains("gone.html")) << ws_.messages[0].text.toStdString();
}

TEST_F(TemplateListsTest, DeleteAsksAndDeletesOnlyOnYes) {
  const struct {
    MessageButton answer;
    bool deleted;
  } cases[] = {
      {MessageButton::kNo, false},
      {MessageButton::kCancel, false},
      {MessageButton::kYes, true},
  };
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(info.list) + " answer " + std::to_string(static_cast<int>(c.answer)));
      for (TemplateKind k : kKinds) {
        WriteTemplate(k, "keep.html");
        WriteTemplate(k, "victim.html");
      }
      Open();
      ws_.messages.clear();
      ListBox* list = List(kind);
      // "keep" sorts before "victim", so row 1 is victim.html.
      list->setSelectedPosition(1);  // victim.html
      ws_.AnswerMessage(c.answer);
      Button(info.deleteButton)->click();

      ASSERT_EQ(ws_.messages.size(), 1u);
      const MessageRequest& question = ws_.messages[0];
      EXPECT_EQ(question.text, "Are you sure you want to delete this template?");
      EXPECT_EQ(question.title, QString::fromLatin1(info.deleteTitle.data()));
      EXPECT_EQ(question.icon, MessageIcon::kQuestion);
      EXPECT_EQ(question.buttons, MessageButtons::kYesNoCancel);
      EXPECT_EQ(question.defaultButton, MessageButton::kNo);

      // Only Yes removes the file. No and Cancel leave it in place.
      EXPECT_EQ(FileExists(workspace_.fs(), TemplatePath(workspace_, kind, "victim.html")), !c.deleted);
      for (TemplateKind k : kKinds) EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, k, "keep.html")));
      const TemplateKind other =
          kind == TemplateKind::kArticle ? TemplateKind::kIndex : TemplateKind::kArticle;
      // The other kind's folder also has a victim.html, and deleting one kind's file must not
      // touch it.
      EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, other, "victim.html")));
      if (c.deleted) {
        EXPECT_EQ(Rows(list), QStringList{"keep.html"});
        // The deleted row was the last, so the one before it is chosen.
        EXPECT_EQ(list->selectedPosition(), 0) << "the neighbour";
      } else {
        EXPECT_EQ(list->selectedPosition(), 1);
        EXPECT_TRUE(Button(info.deleteButton)->isEnabled());
      }
    }
  }
}

TEST_F(TemplateListsTest, DeletingTheOnlyTemplateLeavesAnEmptyList) {
  WriteTemplate(TemplateKind::kIndex, "only.html");
  Open();
  ws_.AnswerMessage(MessageButton::kYes);
  Button("cmdDeleteIndex")->click();
  EXPECT_EQ(List(TemplateKind::kIndex)->count(), 0);
  EXPECT_FALSE(Button("cmdEditIndex")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteIndex")->isEnabled());
}

TEST_F(TemplateListsTest, AFailedDeleteRefillsTheListsAndSaysWhy) {
  // An in-memory file system replaces the disk so the removal can be made to fail.
  UseMemory();
  WriteTemplate(TemplateKind::kArticle, "stuck.html");
  WriteTemplate(TemplateKind::kIndex, "index.html");
  Open();
  memory_.FailOn(MemoryFileSystem::Op::kRemove, TemplateFolder(TemplateKind::kArticle) + "stuck.html",
                 EACCES);
  ws_.AnswerMessage(MessageButton::kYes);
  // Two answers are queued: Yes for the question and OK for the error message that follows.
  ws_.AnswerMessage(MessageButton::kOk);
  Button("cmdDeleteArticle")->click();

  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), QStringList{"stuck.html"});
  // The refresh after the failed delete still finds the file and keeps it chosen by name.
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedPosition(), 0) << "still there, still chosen";
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), 0);
  ASSERT_EQ(ws_.messages.size(), 2u);
  EXPECT_EQ(ws_.messages[1].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[1].text.contains("stuck.html"));
  // The reason given for EACCES is included in the message.
  EXPECT_TRUE(ws_.messages[1].text.contains("Permission denied"));
}

TEST_F(TemplateListsTest, EditorsOutliveTheMainWindow) {
  WriteTemplate(TemplateKind::kArticle, "a.html", "text");
  MainWindow& window = Open();
  Button("cmdEditArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  // With no parent, the editor is not destroyed along with the main window.
  EXPECT_EQ(editor->parent(), nullptr);
  window.close();
  EXPECT_TRUE(editor->isVisible());
  // This destroys the main window itself, not just its visible frame.
  window_.reset();
  // Saving a new file after the main window is gone refills nothing and does not crash.
  std::filesystem::remove(TemplateFolder(TemplateKind::kArticle) + "a.html");
  // The file was removed, so this save creates it again, with no main window left to refill its
  // lists.
  EXPECT_TRUE(editor->Save());
  EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, TemplateKind::kArticle, "a.html")));
}

}  // namespace
}  // namespace bm
