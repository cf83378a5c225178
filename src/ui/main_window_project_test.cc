// Saving and opening projects from the main window, and the question that
// guards unsaved changes.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "tests/main_window_fixture.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "ui/main_window.h"
#include "workspace/file_helpers.h"
#include "workspace/file_system.h"
#include "workspace/startup.h"

namespace bm {
namespace {

using testing::ScriptedWindowSystem;

const QString kNewCaption = "Brindlemark v 1.2  --  New Project";

class ProjectFileWindowTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"a.html", "b.html", "c.html"})
      WriteTemplate(TemplateKind::kArticle, name);
    for (const char* name : {"x.html", "y.html"}) WriteTemplate(TemplateKind::kIndex, name);
    Open();
  }

  QString Project(const char* name) const {
    return QString::fromStdString(workspace_.Folder("Projects/")) + name;
  }
  void TriggerMenu(const char* name) { Find<QAction>(name)->trigger(); }
  void Type(const char* control, const char* text) {
    QWidget* widget = Find<QWidget>(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    QTest::keyClicks(widget, text);
  }

  // The settings a window shows; an ordinary project with every setting changed.
  ProjectSettings Shown() const { return window_->CurrentSettings(); }
  void ChangeEverySetting() {
    Find<ListBox>("lstArticles")->setSelectedPosition(2);
    Find<ListBox>("lstIndex")->setSelectedPosition(1);
    ws_.AnswerFolder(QString::fromStdString(dir_ / "Input"));
    QTest::mouseClick(Find<QWidget>("cmdBroweInput"), Qt::LeftButton);
    TriggerMenu("mnuAlphabetize");
    Find<ComboBox>("cmbExtension")->setText("php");
    Find<ColorButton>("cbColor")->setColor(255);
    Find<TextBox>("txtHomePage")->setText("http://example.org/");
    TriggerMenu("mnuSingleSpaced");
    Find<ComboBox>("cmbOutputName")->setText("Page");
    Find<ComboBox>("cmbSnippet")->setSelectedRow(3);
  }
};

TEST_F(ProjectFileWindowTest, FirstSaveAsksForAPathLaterSavesDoNot) {
  Type("txtHomePage", "x");
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");

  ASSERT_EQ(ws_.fileDialogs.size(), 1u);
  const FileDialogRequest& asked = ws_.fileDialogs[0].request;
  EXPECT_EQ(ws_.fileDialogs[0].kind, ScriptedWindowSystem::FileDialogKind::kSave);
  EXPECT_EQ(asked.title, "Save Report as...");
  EXPECT_EQ(asked.initialFolder, QString::fromStdString(dir_ / "Projects"));
  EXPECT_EQ(asked.filterDescription, "Brindlemark Project");
  EXPECT_EQ(asked.filterPattern, "*.bkx");
  EXPECT_TRUE(asked.confirmOverwrite);
  EXPECT_EQ(asked.proposedFile, "");
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");
  EXPECT_FALSE(window_->bProjectDirty);
  EXPECT_NE(dir_.Read("Projects/site.bkx").find("http://x\r\n"), std::string::npos);

  Type("txtHomePage", "y");
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx*");
  TriggerMenu("mnuSave");
  EXPECT_EQ(ws_.fileDialogs.size(), 1u) << "a saved project is written without a dialog";
  EXPECT_NE(dir_.Read("Projects/site.bkx").find("http://xy\r\n"), std::string::npos);
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx");
}

TEST_F(ProjectFileWindowTest, ANameWithoutExtensionIsSavedAsTyped) {
  ws_.AnswerFileDialog(Project("plain"));
  TriggerMenu("mnuSave");
  EXPECT_TRUE(dir_.Exists("Projects/plain"));
  EXPECT_FALSE(dir_.Exists("Projects/plain.bkx"));
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  plain");
}

TEST_F(ProjectFileWindowTest, TheProjectShownAfterLoadingIsWrittenLineByLine) {
  ws_.AnswerFileDialog(Project("new.bkx"));
  TriggerMenu("mnuSave");
  const std::string app = dir_.path() + "/";
  EXPECT_EQ(dir_.Read("Projects/new.bkx"),
            " 0 \r\n"
            " 0 \r\n" +
                app + "input\r\n" + app +
                "output\r\n"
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
                "x.html\r\n");
}

// A project keeps its templates by name: adding a template that sorts
// before them leaves the same templates chosen.
TEST_F(ProjectFileWindowTest, TemplatesAreKeptByNameWhenTheListsChange) {
  Find<ListBox>("lstArticles")->setSelectedPosition(1);  // b.html
  Find<ListBox>("lstIndex")->setSelectedPosition(1);     // y.html
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");
  WriteTemplate(TemplateKind::kArticle, "0-first.html");
  WriteTemplate(TemplateKind::kIndex, "0-first.html");
  window_->PopulateTemplates();

  ASSERT_TRUE(window_->OpenProjectFile(dir_ / "Projects/site.bkx"));
  EXPECT_EQ(Find<ListBox>("lstArticles")->selectedText(), "b.html");
  EXPECT_EQ(Find<ListBox>("lstIndex")->selectedText(), "y.html");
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
  Find<ListBox>("lstIndex")->setSelectedPosition(-1);
  window_->bProjectDirty = false;
  EXPECT_NE(Shown(), saved);
  ws_.AnswerFileDialog(Project("all.bkx"));
  TriggerMenu("mnuOpen");

  ASSERT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs[1].kind, ScriptedWindowSystem::FileDialogKind::kOpen);
  EXPECT_EQ(ws_.fileDialogs[1].request.title, "Open Project...");
  EXPECT_TRUE(ws_.fileDialogs[1].request.mustExist);
  EXPECT_EQ(ws_.fileDialogs[1].request.proposedFile, Project("all.bkx"))
      << "the last chosen file is proposed again";
  EXPECT_EQ(Shown(), saved);
  EXPECT_TRUE(Find<QAction>("mnuAlphabetize")->isChecked());
  EXPECT_TRUE(Find<QPushButton>("cmdEditIndex")->isEnabled());
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  all.bkx");
  EXPECT_FALSE(window_->bProjectDirty);
}

// Writes a project file of the given lines, each ended by CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string file;
  for (const char* line : lines) file += std::string(line) + "\r\n";
  return file;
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
    window_->bProjectDirty = false;
    ws_.AnswerFileDialog(Project("p.bkx"));
    TriggerMenu("mnuOpen");
    const ProjectSettings shown = Shown();
    EXPECT_EQ(shown.outputNaming, c.naming) << c.file;
    EXPECT_EQ(shown.snippetLength, c.snippet) << c.file;
    EXPECT_EQ(shown.fileExtension, "htm");
    EXPECT_EQ(shown.backgroundColor, 255);
    EXPECT_TRUE(shown.singleSpaced);
    EXPECT_FALSE(shown.noSpaces);
    EXPECT_FALSE(window_->bProjectDirty);
  }
}

TEST_F(ProjectFileWindowTest, AFileThatCannotBeAppliedChangesNothing) {
  const std::string good_start = Lines({" 0 ", " 0 ", "/in", "/out", " 0 ", "htm", " 0 ", "u", "False", "True"});
  const struct {
    std::string file;
    const char* line;
  } cases[] = {
      {good_start + "7\r\n", "line 11:"},  // digits are a row, and there is no row 7
      {Lines({" 3 ", " 0 "}), "line 1:"},  // a template deleted since: beyond the list
      {Lines({" 0 ", " 0 ", "/in"}), "line 4:"},
      {Lines({" 0 ", " 0 ", "/in", "/out", " 0 ", "htm", "white"}), "line 7:"},
      {good_start + "Page\r\n1000 Characters\r\n", "line 12:"},
  };
  Type("txtHomePage", "keep");
  ws_.AnswerFileDialog(Project("first.bkx"));
  TriggerMenu("mnuSave");
  Type("txtHomePage", "!");
  const ProjectSettings before = Shown();

  for (const auto& c : cases) {
    dir_.Write("Projects/bad.bkx", c.file);
    ws_.AnswerMessage(MessageButton::kNo);  // do not save the change first
    ws_.AnswerFileDialog(Project("bad.bkx"));
    ws_.AnswerMessage(MessageButton::kOk);
    TriggerMenu("mnuOpen");
    const MessageRequest& told = ws_.messages.back();
    EXPECT_EQ(told.icon, MessageIcon::kExclamation);
    EXPECT_TRUE(told.text.contains("bad.bkx")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(c.line)) << told.text.toStdString();
    EXPECT_EQ(Shown(), before) << c.file;
    EXPECT_EQ(window_->projectPath, dir_ / "Projects/first.bkx");
    EXPECT_TRUE(window_->bProjectDirty);
    EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  first.bkx*");
  }

  // From an unchanged project, a refused file leaves it unchanged too.
  ws_.AnswerMessage(MessageButton::kNo);
  TriggerMenu("mnuNew");
  ws_.AnswerFileDialog(Project("bad.bkx"));
  ws_.AnswerMessage(MessageButton::kOk);
  TriggerMenu("mnuOpen");
  EXPECT_FALSE(window_->bProjectDirty);
  EXPECT_EQ(window_->windowTitle(), kNewCaption);
}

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
    const char* stored;
  } cases[] = {
      {"caf\u00E9", "caf\xE9"},
      {"\u20AC", "\x80"},
      {"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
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
    EXPECT_NE(file.find(std::string("\r\nhttp://") + c.stored + "/\r\n"), std::string::npos)
        << c.typed;
    EXPECT_NE(file.find(std::string("\r\n") + c.stored + "\r\nNo Snippets"), std::string::npos)
        << c.typed;

    TriggerMenu("mnuNew");
    EXPECT_EQ(Shown().homePageUrl, "http://");
    ws_.AnswerFileDialog(Project(name.c_str()));
    TriggerMenu("mnuOpen");
    EXPECT_TRUE(ws_.messages.empty()) << c.typed;
    EXPECT_EQ(Find<TextBox>("txtHomePage")->text(), "http://" + typed + "/");
    EXPECT_EQ(Find<ComboBox>("cmbExtension")->text(), typed);
    EXPECT_EQ(Find<ComboBox>("cmbOutputName")->text(), typed);
    TriggerMenu("mnuNew");
  }
}

TEST_F(ProjectFileWindowTest, AnUnchangedProjectAsksNothing) {
  TriggerMenu("mnuNew");
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuOpen");
  EXPECT_TRUE(ws_.messages.empty());
  EXPECT_EQ(window_->windowTitle(), kNewCaption);
}

TEST_F(ProjectFileWindowTest, TheSaveQuestion) {
  Type("txtHomePage", "x");
  ws_.AnswerMessage(MessageButton::kNo);
  TriggerMenu("mnuNew");
  ASSERT_EQ(ws_.messages.size(), 1u);
  const MessageRequest& asked = ws_.messages[0];
  EXPECT_EQ(asked.text, "Would you like to save your changes to this project?");
  EXPECT_EQ(asked.title, "Save Changes?");
  EXPECT_EQ(asked.icon, MessageIcon::kQuestion);
  EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(asked.defaultButton, MessageButton::kYes);
  EXPECT_EQ(Shown().homePageUrl, "http://") << "No drops the change";
  EXPECT_EQ(window_->windowTitle(), kNewCaption);

  // Dismissing the question (Esc, its close button) is not its No: the
  // action stops and the changes stay.
  Type("txtHomePage", "z");
  ws_.AnswerMessage(MessageButton::kCancel);
  TriggerMenu("mnuNew");
  EXPECT_EQ(Shown().homePageUrl, "http://z");
  ws_.AnswerMessage(MessageButton::kCancel);
  EXPECT_FALSE(window_->close());
  ws_.AnswerMessage(MessageButton::kNo);
  TriggerMenu("mnuNew");

  // Yes saves first, then goes on.
  Type("txtHomePage", "y");
  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(Project("kept.bkx"));
  TriggerMenu("mnuNew");
  EXPECT_NE(dir_.Read("Projects/kept.bkx").find("http://y\r\n"), std::string::npos);
  EXPECT_EQ(window_->windowTitle(), kNewCaption);
}

TEST_F(ProjectFileWindowTest, YesThenACancelledSaveDialogAbandonsTheAction) {
  Type("txtHomePage", "x");
  const ProjectSettings changed = Shown();

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuNew");
  EXPECT_EQ(Shown(), changed);

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuOpen");  // no Open dialog follows
  EXPECT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs.back().kind, ScriptedWindowSystem::FileDialogKind::kSave);

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Shown(), changed);
  EXPECT_EQ(window_->windowTitle(), kNewCaption + "*");

  ws_.AnswerMessage(MessageButton::kNo);
  EXPECT_TRUE(window_->close());
}

TEST_F(ProjectFileWindowTest, ASettingWithALineBreakIsNotSaved) {
  // Folder names may hold a line break here; a project file line cannot.
  dir_.MakeDir("two\nlines");
  ws_.AnswerFolder(QString::fromStdString(dir_ / "two\nlines"));
  QTest::mouseClick(Find<QWidget>("cmdBrowseOutput"), Qt::LeftButton);
  ws_.AnswerMessage(MessageButton::kOk);
  EXPECT_FALSE(window_->SaveProject());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[0].text.contains("output folder")) << ws_.messages[0].text.toStdString();
  EXPECT_TRUE(ws_.fileDialogs.empty());
  EXPECT_TRUE(window_->bProjectDirty);
}

TEST_F(ProjectFileWindowTest, SaveAsWritesANewFileThatBecomesTheProject) {
  ws_.AnswerFileDialog(Project("first.bkx"));
  TriggerMenu("mnuSave");
  Type("txtHomePage", "x");

  ws_.AnswerFileDialog(Project("second.bkx"));
  TriggerMenu("mnuSaveAs");
  ASSERT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs[1].kind, ScriptedWindowSystem::FileDialogKind::kSave);
  EXPECT_EQ(ws_.fileDialogs[1].request.title, "Save Project As...");
  EXPECT_TRUE(ws_.fileDialogs[1].request.confirmOverwrite);
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  second.bkx");
  EXPECT_NE(dir_.Read("Projects/second.bkx").find("http://x\r\n"), std::string::npos);
  EXPECT_EQ(dir_.Read("Projects/first.bkx").find("http://x\r\n"), std::string::npos)
      << "the first file is left as it was";

  // Later saves go to the new file; a cancelled Save As changes nothing.
  Type("txtHomePage", "y");
  TriggerMenu("mnuSave");
  EXPECT_NE(dir_.Read("Projects/second.bkx").find("http://xy\r\n"), std::string::npos);
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuSaveAs");
  EXPECT_EQ(window_->projectPath, dir_ / "Projects/second.bkx");
}

TEST_F(ProjectFileWindowTest, RecentProjectsNewestFirstAndGoneOnesDropped) {
  for (const char* name : {"a.bkx", "b.bkx", "c.bkx"}) {
    ws_.AnswerFileDialog(Project(name));
    TriggerMenu("mnuSaveAs");
  }
  EXPECT_EQ(window_->RecentProjects(),
            (QStringList{Project("c.bkx"), Project("b.bkx"), Project("a.bkx")}));
  EXPECT_EQ(Find<QAction>("mnuRecent1")->text(), "&1 " + Project("c.bkx"));

  // Opening one moves it to the top and opens it.
  TriggerMenu("mnuNew");
  TriggerMenu("mnuRecent3");
  EXPECT_EQ(window_->projectPath, dir_ / "Projects/a.bkx");
  EXPECT_EQ(window_->RecentProjects().front(), Project("a.bkx"));

  // One that is gone says so and leaves the list.
  std::filesystem::remove(dir_ / "Projects/b.bkx");
  ws_.AnswerMessage(MessageButton::kOk);
  TriggerMenu("mnuRecent3");
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_TRUE(ws_.messages[0].text.contains("b.bkx")) << ws_.messages[0].text.toStdString();
  EXPECT_EQ(window_->RecentProjects(), (QStringList{Project("a.bkx"), Project("c.bkx")}));
  EXPECT_EQ(window_->projectPath, dir_ / "Projects/a.bkx");

  // At most eight are kept, and the list can be cleared.
  for (int i = 0; i < 10; ++i) {
    ws_.AnswerFileDialog(Project(("p" + std::to_string(i) + ".bkx").c_str()));
    TriggerMenu("mnuSaveAs");
  }
  EXPECT_EQ(window_->RecentProjects().size(), 8);
  EXPECT_EQ(window_->RecentProjects().front(), Project("p9.bkx"));
  TriggerMenu("mnuClearRecent");
  EXPECT_TRUE(window_->RecentProjects().isEmpty());
  EXPECT_FALSE(Find<QAction>("mnuClearRecent")->isEnabled());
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
  EXPECT_FALSE(window_->OpenProjectFile(dir_ / "Projects/bad.bkx"));
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Open Failed!");
  EXPECT_TRUE(ws_.messages[0].text.contains("line 5")) << ws_.messages[0].text.toStdString();
  EXPECT_EQ(Shown().homePageUrl, "http://x") << "nothing changed";
}

TEST_F(ProjectFileWindowTest, ViewSiteOpensTheIndexPageOnceThereIsOne) {
  QAction* view = Find<QAction>("mnuViewSite");
  EXPECT_FALSE(view->isEnabled()) << "no index page yet";
  dir_.Write("Input/a.txt", "A\r\nb");
  ws_.AnswerMessage(MessageButton::kOk);
  QTest::mouseClick(Find<QWidget>("cmdStart"), Qt::LeftButton);
  // The run goes on its own thread; View Site follows its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ws_.messages.size() == 1; }, 10000));
  ASSERT_TRUE(dir_.Exists("Output/index.html"));
  EXPECT_TRUE(view->isEnabled());
  view->trigger();
  EXPECT_EQ(ws_.openedPages, QStringList{QString::fromStdString(dir_ / "Output/index.html")});

  // Another extension has no index page yet.
  Find<ComboBox>("cmbExtension")->setText("php");
  EXPECT_FALSE(view->isEnabled());
  Find<ComboBox>("cmbExtension")->setText("html");
  EXPECT_TRUE(view->isEnabled());

  // No browser: the user is told so.
  ws_.messages.clear();
  ws_.FailOpenPage("No browser could be started.");
  ws_.AnswerMessage(MessageButton::kOk);
  view->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Cannot Open Page");
  EXPECT_TRUE(ws_.messages[0].text.contains("No browser")) << ws_.messages[0].text.toStdString();
}

TEST_F(ProjectFileWindowTest, APrefixThatWouldOpenAsSomethingElseIsNotSaved) {
  const struct {
    const char* prefix;
    const char* why;
  } cases[] = {
      {"2",
       "\"2\" would open again as the naming scheme \"Joined (samplekeyword.html)\": a project "
       "file reads a prefix that is a number as a row of the naming list"},
      {"72",
       "\"72\" would make the project impossible to open: a project file reads a prefix that is "
       "a number as a row of the naming list, and 72 is not a row from -1 to 3"},
      {" -1 ",
       "\" -1 \" would open again as an empty prefix: a project file reads a prefix that is a "
       "number as a row of the naming list"},
      {"Underscored (sample_keyword.html)",
       "\"Underscored (sample_keyword.html)\" would open again as the naming scheme "
       "\"Underscored (sample_keyword.html)\": a project file reads a prefix equal to a naming "
       "scheme's caption as that scheme"},
  };
  for (const auto& c : cases) {
    ws_.messages.clear();
    Find<ComboBox>("cmbOutputName")->setText(c.prefix);
    ws_.AnswerMessage(MessageButton::kOk);
    EXPECT_FALSE(window_->SaveProject()) << c.prefix;
    ASSERT_EQ(ws_.messages.size(), 1u) << c.prefix;
    EXPECT_EQ(ws_.messages[0].title, "Save Failed!");
    EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
    EXPECT_EQ(ws_.messages[0].text,
              QString("The project cannot be saved: its output file name prefix %1.\n\n"
                      "Change the output file name prefix, then save again.")
                  .arg(c.why));
    EXPECT_TRUE(ws_.fileDialogs.empty());
    EXPECT_TRUE(window_->bProjectDirty);
  }

  // Changed to a prefix that reads back as typed: saved.
  Find<ComboBox>("cmbOutputName")->setText("");
  Type("cmbOutputName", "Page");
  ws_.AnswerFileDialog(Project("site.bkx"));
  EXPECT_TRUE(window_->SaveProject());
  EXPECT_NE(dir_.Read("Projects/site.bkx").find("\r\nPage\r\n"), std::string::npos);
}

TEST_F(ProjectFileWindowTest, ALineBreakOrNulInATextIsNamedWithItsSetting) {
  const struct {
    const char* control;
    QString text;
    const char* message;
  } cases[] = {
      {"txtHomePage", "http://a\nb/",
       "The project cannot be saved: its home page URL holds a line break, which a project file "
       "cannot store.\n\nChange the home page URL, then save again."},
      {"cmbExtension", QString("ht") + QChar(0) + "ml",
       "The project cannot be saved: its file extension holds a NUL character, which a project "
       "file cannot store.\n\nChange the file extension, then save again."},
  };
  for (const auto& c : cases) {
    ws_.messages.clear();
    const ProjectSettings before = Shown();
    if (auto* box = qobject_cast<TextBox*>(Find<QWidget>(c.control)))
      box->setText(c.text);
    else
      Find<ComboBox>(c.control)->setText(c.text);
    ws_.AnswerMessage(MessageButton::kOk);
    EXPECT_FALSE(window_->SaveProject()) << c.control;
    ASSERT_EQ(ws_.messages.size(), 1u) << c.control;
    EXPECT_EQ(ws_.messages[0].text, c.message);
    EXPECT_TRUE(ws_.fileDialogs.empty());
    // Put back, so the next case meets only its own fault.
    if (auto* box = qobject_cast<TextBox*>(Find<QWidget>(c.control)))
      box->setText(QString::fromStdString(before.homePageUrl));
    else
      Find<ComboBox>(c.control)->setText(QString::fromStdString(before.fileExtension));
  }
}

// The same window with its application folder in memory.
class ProjectFileMemoryTest : public ProjectFileWindowTest {
 protected:
  void SetUp() override {
    UseMemory();
    ProjectFileWindowTest::SetUp();
  }
};

TEST_F(ProjectFileMemoryTest, AFailedSaveSaysWhyAndLeavesTheOldFileWhole) {
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");
  const std::string old = ReadBack("Projects/site.bkx");
  ASSERT_NE(old, "<missing>");
  Type("txtHomePage", "x");

  memory_.FailOn(MemoryFileSystem::Op::kReplace, "/app/Projects/site.bkx", "Permission denied");
  ws_.AnswerMessage(MessageButton::kOk);
  EXPECT_FALSE(window_->SaveProject());
  const MessageRequest& told = ws_.messages.back();
  EXPECT_EQ(told.icon, MessageIcon::kCritical);
  EXPECT_TRUE(told.text.contains("site.bkx")) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains("Permission denied")) << told.text.toStdString();
  EXPECT_EQ(ReadBack("Projects/site.bkx"), old);
  EXPECT_TRUE(window_->bProjectDirty);
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx*");

  // Closing: Yes, the save fails, and the window stays open.
  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerMessage(MessageButton::kOk);
  EXPECT_FALSE(window_->close());
}

}  // namespace
}  // namespace bm
