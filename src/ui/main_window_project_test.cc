// Saving and opening projects from the main window: the file written, the
// file read back, and files that cannot be opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "tests/project_window_fixture.h"
#include "ui/main_window.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using testing::ProjectFileWindowTest;

// A new project's first save asks once for a path; the dialog's settings, the title and the
// written file are all checked.
TEST_F(ProjectFileWindowTest, FirstSaveAsksForAPathLaterSavesDoNot) {
  Type("txtHomePage", "x");
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");

  ASSERT_EQ(ws_.fileDialogs.size(), 1u);
  const FileDialogRequest& asked = ws_.fileDialogs[0].request;
  EXPECT_EQ(ws_.fileDialogs[0].kind, FileDialogKind::kSave);
  EXPECT_EQ(asked.title, "Save Project as...");
  EXPECT_EQ(asked.initialFolder, QString::fromStdString(dir_ / "Projects"));
  EXPECT_EQ(asked.filterDescription, "Brindlemark Project");
  EXPECT_EQ(asked.filterPattern, "*.bkx");
  EXPECT_TRUE(asked.confirmOverwrite);
  // Nothing has been chosen yet, so no file is proposed.
  EXPECT_EQ(asked.proposedFile, "");
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");
  EXPECT_FALSE(Session().changed());
  EXPECT_NE(dir_.Read("Projects/site.bkx").find("http://x\r\n"), std::string::npos);

  Type("txtHomePage", "y");
  // The asterisk in the title marks unsaved changes.
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx*");
  TriggerMenu("mnuSave");
  EXPECT_EQ(ws_.fileDialogs.size(), 1u) << "a saved project is written without a dialog";
  EXPECT_NE(dir_.Read("Projects/site.bkx").find("http://xy\r\n"), std::string::npos);
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");
}

// A name typed without an extension gets ".bkx", which Open's filter shows;
// one with an extension is kept as typed. Both dialogs ask for the suffix.
TEST_F(ProjectFileWindowTest, ANameWithoutExtensionGetsBkx) {
  const struct {
    const char* menu;
    const char* typed;
    const char* saved;
  } cases[] = {
      {"mnuSaveAs", "mysite", "mysite.bkx"},
      {"mnuSaveAs", "site.old", "site.old"},
      {"mnuSaveAs", "dotted.dir/plain", "dotted.dir/plain.bkx"},
      {"mnuSave", "first", "first.bkx"},
  };
  // The folder must exist for the save into it, and its dot must not count as the name's
  // extension.
  std::filesystem::create_directory(dir_ / "Projects/dotted.dir");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // New before each case makes the project new, so Save also asks for a path.
    TriggerMenu("mnuNew");
    ws_.AnswerFileDialog(Project(c.typed));
    TriggerMenu(c.menu);
    EXPECT_TRUE(dir_.Exists(std::string("Projects/") + c.saved));
    EXPECT_EQ(Session().path(), dir_ / (std::string("Projects/") + c.saved));
    EXPECT_EQ(ws_.fileDialogs.back().request.defaultSuffix, "bkx");
  }
  // "mysite" got the extension, so no file without one was written.
  EXPECT_FALSE(dir_.Exists("Projects/mysite"));
  // The last case saved "first.bkx", whose name the title now shows.
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  first.bkx");
}

TEST_F(ProjectFileWindowTest, TheProjectShownAfterLoadingIsWrittenLineByLine) {
  ws_.AnswerFileDialog(Project("new.bkx"));
  TriggerMenu("mnuSave");
  // Input and Output are stored as full paths under the test folder.
  const std::string app = dir_.path() + "/";
  // Numbers are written with a space on each side, booleans as False or True, and every line ends
  // with CRLF.
  EXPECT_EQ(dir_.Read("Projects/new.bkx"),
            " 0 \r\n"
            " 0 \r\n" +
                app + "Input\r\n" + app +
                "Output\r\n"
                " 0 \r\n"
                "html\r\n"
                " 16777215 \r\n"
                "http://\r\n"
                "False\r\n"
                "True\r\n"
                "Hyphenated (sample-keyword.html)\r\n"
                "No Snippets\r\n"
                // The chosen templates by name, after the twelve lines.
                "a.html\r\n"
                "x.html\r\n"
                // A new project has its feed and sitemap.
                "FeedAndSitemap=True\r\n");
}

// A project keeps its templates by name: adding a template that sorts
// before them leaves the same templates chosen.
TEST_F(ProjectFileWindowTest, TemplatesAreKeptByNameWhenTheListsChange) {
  Find<ListBox>("lstArticles")->setSelectedPosition(1);  // b.html
  Find<ListBox>("lstIndex")->setSelectedPosition(1);     // y.html
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");
  // A name starting with "0-" sorts before the others, moving every existing template down one
  // position.
  WriteTemplate(TemplateKind::kArticle, "0-first.html");
  WriteTemplate(TemplateKind::kIndex, "0-first.html");
  Session().RefreshTemplates();

  // The file must be matched by name: saved position 1 would now be 0-first.html's neighbour, not
  // b.html.
  ASSERT_TRUE(window_->OpenProjectFile(dir_ / "Projects/site.bkx"));
  EXPECT_EQ(Find<ListBox>("lstArticles")->selectedText(), "b.html");
  EXPECT_EQ(Find<ListBox>("lstIndex")->selectedText(), "y.html");
  // b.html now sits at position 2, behind 0-first.html.
  EXPECT_EQ(Shown().articleTemplate, 2);
}

TEST_F(ProjectFileWindowTest, SaveThenOpenGivesBackEverySetting) {
  ChangeEverySetting();
  const ProjectSettings saved = Shown();
  ASSERT_EQ(saved.snippetLength, 3);
  ASSERT_EQ(saved.outputNaming, TypeOutputNaming("Page"));
  ws_.AnswerFileDialog(Project("all.bkx"));
  TriggerMenu("mnuSave");

  TriggerMenu("mnuNew");  // saved: asks nothing
  // New keeps the snippet length; choose another so Open has to restore it.
  Find<ComboBox>("cmbSnippet")->setSelectedRow(0);
  // Position -1 clears the index choice, another difference Open must undo.
  Find<ListBox>("lstIndex")->setSelectedPosition(-1);
  EXPECT_NE(Shown(), saved);
  // No answers the save question Open asks, since the project now has changes.
  ws_.AnswerMessage(MessageButton::kNo);  // those changes are dropped
  ws_.AnswerFileDialog(Project("all.bkx"));
  TriggerMenu("mnuOpen");

  // One dialog from Save, one from Open.
  ASSERT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs[1].kind, FileDialogKind::kOpen);
  EXPECT_EQ(ws_.fileDialogs[1].request.title, "Open Project...");
  EXPECT_TRUE(ws_.fileDialogs[1].request.mustExist);
  // Save and Open share the last chosen file, so Open proposes the one Save wrote.
  EXPECT_EQ(ws_.fileDialogs[1].request.proposedFile, Project("all.bkx"))
      << "the last chosen file is proposed again";
  EXPECT_EQ(Shown(), saved);
  EXPECT_TRUE(Find<QAction>("mnuAlphabetize")->isChecked());
  EXPECT_TRUE(Find<QPushButton>("cmdEditIndex")->isEnabled());
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  all.bkx");
  EXPECT_FALSE(Session().changed());
}

TEST_F(ProjectFileWindowTest, OptionalLastLinesAndTheNamingLine) {
  const std::string ten = Lines({" 1 ", " 1 ", "/in", "/out", " 1 ", "htm", " 255 ", "u", "True", "False"});
  const struct {
    std::string file;
    OutputNaming naming;
    int snippet;
  } cases[] = {
      {ten, PickOutputNaming(0), 0},
      {ten + "Page\r\n", TypeOutputNaming("Page"), 0},
      {ten + " 2 \r\n200 Characters\r\n", PickOutputNaming(2), 2},
      {ten + "Underscored (sample_keyword.html)\r\nNo Snippets\r\n", PickOutputNaming(1), 0},
      {ten + "Custom Title Prefix (Article1.html, Article2.html, etc.)\r\n", TypeOutputNaming(""), 0},
      {ten + "-1\r\n", TypeOutputNaming(""), 0},
      {ten + "\r\n", TypeOutputNaming(""), 0},  // an empty line 11 is an empty prefix
      {ten + "Page\r\n900 Characters", TypeOutputNaming("Page"), 9},  // no final line end
  };
  for (const auto& c : cases) {
    // Start each from another naming and snippet choice than it expects.
    Find<ComboBox>("cmbOutputName")->setSelectedRow(c.naming.position == 1 ? 2 : 1);
    Find<ComboBox>("cmbSnippet")->setSelectedRow(5);
    dir_.Write("Projects/p.bkx", c.file);
    ws_.AnswerMessage(MessageButton::kNo);  // those choices are dropped
    ws_.AnswerFileDialog(Project("p.bkx"));
    TriggerMenu("mnuOpen");
    const ProjectSettings shown = Shown();
    EXPECT_EQ(shown.outputNaming, c.naming) << c.file;
    EXPECT_EQ(shown.snippetLength, c.snippet) << c.file;
    // The ten fixed lines read back: "htm", 255, then True and False.
    EXPECT_EQ(shown.fileExtension, "htm");
    EXPECT_EQ(shown.backgroundColor, 255);
    EXPECT_TRUE(shown.singleSpaced);
    EXPECT_FALSE(shown.noSpaces);
    // Each Open leaves the project unchanged, so the next case's save question comes only from the
    // rows set above.
    EXPECT_FALSE(Session().changed());
  }
}

TEST_F(ProjectFileWindowTest, AFileThatCannotBeAppliedChangesNothing) {
  const std::string good_start = Lines({" 0 ", " 0 ", "/in", "/out", " 0 ", "htm", " 0 ", "u", "False", "True"});
  const struct {
    std::string file;
    // The line number the failure message must name.
    const char* line;
  } cases[] = {
      {good_start + "7\r\n", "line 11:"},  // digits are a row, and there is no row 7
      {Lines({" 3 ", " 0 "}), "line 1:"},  // a template deleted since: beyond the list
      {Lines({" 0 ", " 0 ", "/in"}), "line 4:"},
      {Lines({" 0 ", " 0 ", "/in", "/out", " 0 ", "htm", "white"}), "line 7:"},
      {good_start + "Page\r\n1000 Characters\r\n", "line 12:"},
  };
  // A saved project with an unsaved change on top, so every refusal must keep both the change and
  // the saved path.
  Type("txtHomePage", "keep");
  ws_.AnswerFileDialog(Project("first.bkx"));
  TriggerMenu("mnuSave");
  Type("txtHomePage", "!");
  const ProjectSettings before = Shown();

  for (const auto& c : cases) {
    dir_.Write("Projects/bad.bkx", c.file);
    ws_.AnswerMessage(MessageButton::kNo);  // do not save the change first
    ws_.AnswerFileDialog(Project("bad.bkx"));
    // OK closes the failure message that follows the save question.
    ws_.AnswerMessage(MessageButton::kOk);
    TriggerMenu("mnuOpen");
    const MessageRequest& told = ws_.messages.back();
    EXPECT_EQ(told.icon, MessageIcon::kExclamation);
    EXPECT_TRUE(told.text.contains("bad.bkx")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(c.line)) << told.text.toStdString();
    EXPECT_EQ(Shown(), before) << c.file;
    EXPECT_EQ(Session().path(), dir_ / "Projects/first.bkx");
    // Still changed and still titled first.bkx*: nothing from the refused file was applied.
    EXPECT_TRUE(Session().changed());
    EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  first.bkx*");
  }

  // From an unchanged project, a refused file leaves it unchanged too.
  ws_.AnswerMessage(MessageButton::kNo);
  TriggerMenu("mnuNew");
  ws_.AnswerFileDialog(Project("bad.bkx"));
  ws_.AnswerMessage(MessageButton::kOk);
  TriggerMenu("mnuOpen");
  EXPECT_FALSE(Session().changed());
  // The new project's caption, with no asterisk.
  EXPECT_EQ(window_->windowTitle(), kNewProjectCaption);
}

// A "%1" in a file name must appear as typed in the message, not be replaced by another argument.
TEST_F(ProjectFileWindowTest, TheOpenMessageNamesAFileWithAPercentSign) {
  dir_.Write("Projects/100%1 off.bkx", Lines({" 9 "}));
  ws_.AnswerFileDialog(Project("100%1 off.bkx"));
  ws_.AnswerMessage(MessageButton::kOk);
  TriggerMenu("mnuOpen");
  ASSERT_EQ(ws_.messages.size(), 1u);
  const QString& text = ws_.messages[0].text;
  EXPECT_TRUE(text.contains("100%1 off.bkx\" could not be opened: line 1: article template position 9"))
      << text.toStdString();
}

// Typed texts go into the project file as Windows-1252 where that reads
// back the same, as UTF-8 otherwise, and come back exactly as typed.
TEST_F(ProjectFileWindowTest, TypedTextsBeyondAsciiAreSavedAndReopened) {
  const struct {
    const char* typed;
    // stored is the exact byte sequence each typed text must have in the file.
    const char* stored;
  } cases[] = {
      {"caf\u00E9", "caf\xE9"},
      {"\u20AC", "\x80"},
      {"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  // Counts saves, so each case writes its own file: p1.bkx, p2.bkx, p3.bkx.
  int saved = 0;
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    Find<TextBox>("txtHomePage")->setText("http://" + typed + "/");
    Find<ComboBox>("cmbExtension")->setText(typed);
    Find<ComboBox>("cmbOutputName")->setText(typed);
    const std::string name = "p" + std::to_string(++saved) + ".bkx";
    ws_.AnswerFileDialog(Project(name.c_str()));
    ASSERT_TRUE(window_->SaveProject()) << c.typed;
    const std::string file = ReadBack("Projects/" + name);
    // The home page stands on a line of its own, between two CRLFs.
    EXPECT_NE(file.find(std::string("\r\nhttp://") + c.stored + "/\r\n"), std::string::npos)
        << c.typed;
    EXPECT_NE(file.find(std::string("\r\n") + c.stored + "\r\nNo Snippets"), std::string::npos)
        << c.typed;

    // New resets the home page, so the values seen after Open come from the file.
    TriggerMenu("mnuNew");
    EXPECT_EQ(Shown().homePageUrl, "http://");
    ws_.AnswerFileDialog(Project(name.c_str()));
    TriggerMenu("mnuOpen");
    // No message: the file opened without complaint.
    EXPECT_TRUE(ws_.messages.empty()) << c.typed;
    EXPECT_EQ(Find<TextBox>("txtHomePage")->text(), "http://" + typed + "/");
    EXPECT_EQ(Find<ComboBox>("cmbExtension")->text(), typed);
    EXPECT_EQ(Find<ComboBox>("cmbOutputName")->text(), typed);
    TriggerMenu("mnuNew");
  }
}

// A template the project names that is gone: the project opens with that
// list unselected, and the window says which template is missing.
TEST_F(ProjectFileWindowTest, ATemplateTheProjectNamesThatIsGoneIsSaidAndLeftUnchosen) {
  Find<ListBox>("lstArticles")->setSelectedPosition(2);  // c.html, the last
  Find<ListBox>("lstIndex")->setSelectedPosition(1);     // y.html
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");
  // Removed after the save, so the file still names c.html.
  std::filesystem::remove(dir_ / "ArticleTemplates/c.html");
  TriggerMenu("mnuNew");

  ws_.AnswerMessage(MessageButton::kOk);
  // OK answers the Template Missing message.
  ASSERT_TRUE(window_->OpenProjectFile(dir_ / "Projects/site.bkx"));
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Template Missing");
  EXPECT_TRUE(ws_.messages[0].text.contains("article template \"c.html\""))
      << ws_.messages[0].text.toStdString();
  // -1: nothing is chosen in the article list.
  EXPECT_EQ(Find<ListBox>("lstArticles")->selectedPosition(), -1);
  EXPECT_EQ(Find<ListBox>("lstIndex")->selectedText(), "y.html");
  // No asterisk: the project opens unchanged even with a template left unchosen.
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");
}

// What the program does with a project named on its command line.
TEST_F(ProjectFileWindowTest, OpenProjectFileOpensAllOrNothing) {
  ws_.AnswerFileDialog(Project("site.bkx"));
  Type("txtHomePage", "x");
  TriggerMenu("mnuSave");
  TriggerMenu("mnuNew");
  EXPECT_TRUE(window_->OpenProjectFile(dir_ / "Projects/site.bkx"));
  EXPECT_EQ(Shown().homePageUrl, "http://x");
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");

  dir_.Write("Projects/bad.bkx", " 0 \r\n 0 \r\n/in\r\n/out\r\n 7 \r\n");
  ws_.AnswerMessage(MessageButton::kOk);
  // False with exactly one message, and the shown project keeps the earlier values.
  EXPECT_FALSE(window_->OpenProjectFile(dir_ / "Projects/bad.bkx"));
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Open Failed!");
  EXPECT_TRUE(ws_.messages[0].text.contains("line 5")) << ws_.messages[0].text.toStdString();
  EXPECT_EQ(Shown().homePageUrl, "http://x") << "nothing changed";
}
}  // namespace
}  // namespace bm
