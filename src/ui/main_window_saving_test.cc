// The question that guards unsaved changes, Save As, settings a project
// file cannot store, a save that fails, and the recent projects.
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

// A new project that nobody has touched has nothing to save, so neither New nor Open asks the save
// question. The window title stays the plain new-project caption, with no trailing asterisk.
TEST_F(ProjectFileWindowTest, AnUnchangedProjectAsksNothing) {
  TriggerMenu("mnuNew");
  // The empty answer cancels the Open dialog, so the window keeps the new project it already
  // shows.
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuOpen");
  EXPECT_TRUE(ws_.messages.empty());
  EXPECT_EQ(window_->windowTitle(), kNewProjectCaption);
}

// Checks the save question's exact text, title, icon, buttons and default button, then each way of
// answering it: No drops the changes, a dismissal stops the action, and Yes saves before going on.
TEST_F(ProjectFileWindowTest, TheSaveQuestion) {
  Type("txtHomePage", "x");
  // The answer is queued before the menu is triggered, because the question is asked while the
  // trigger runs.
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
  EXPECT_EQ(window_->windowTitle(), kNewProjectCaption);

  // Dismissing the question (Esc, its close button) is not its No: the
  // action stops and the changes stay.
  Type("txtHomePage", "z");
  ws_.AnswerMessage(MessageButton::kCancel);
  TriggerMenu("mnuNew");
  EXPECT_EQ(Shown().homePageUrl, "http://z");
  ws_.AnswerMessage(MessageButton::kCancel);
  // A dismissed question also stops a close: close() returns false and the window stays.
  EXPECT_FALSE(window_->close());
  ws_.AnswerMessage(MessageButton::kNo);
  TriggerMenu("mnuNew");

  // Yes saves first, then goes on.
  Type("txtHomePage", "y");
  ws_.AnswerMessage(MessageButton::kYes);
  // The new project has no file yet, so Yes first opens a save dialog; it is answered with
  // kept.bkx.
  ws_.AnswerFileDialog(Project("kept.bkx"));
  TriggerMenu("mnuNew");
  // Each setting is written to the project file as its own line ending in CRLF.
  EXPECT_NE(dir_.Read("Projects/kept.bkx").find("http://y\r\n"), std::string::npos);
  EXPECT_EQ(window_->windowTitle(), kNewProjectCaption);
}

// Yes followed by a cancelled save dialog abandons whatever asked the question: New, Open and
// closing alike, and the edited settings are kept each time.
TEST_F(ProjectFileWindowTest, YesThenACancelledSaveDialogAbandonsTheAction) {
  Type("txtHomePage", "x");
  const ProjectSettings changed = Shown();

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  TriggerMenu("mnuNew");
  // New did not reset anything, because the save it needed did not happen.
  EXPECT_EQ(Shown(), changed);

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  // The cancelled save also stops Open: only two dialogs are recorded, and both are save dialogs.
  TriggerMenu("mnuOpen");  // no Open dialog follows
  EXPECT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs.back().kind, FileDialogKind::kSave);

  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerFileDialog(std::nullopt);
  // Esc reaches the same question as a close, so the same answers are queued for it.
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Shown(), changed);
  // The trailing asterisk in the title still marks the unsaved change.
  EXPECT_EQ(window_->windowTitle(), kNewProjectCaption + "*");

  // No lets the close go through without saving.
  ws_.AnswerMessage(MessageButton::kNo);
  EXPECT_TRUE(window_->close());
}

TEST_F(ProjectFileWindowTest, ASettingWithALineBreakIsNotSaved) {
  // Folder names may hold a line break here; a project file line cannot.
  dir_.MakeDir("two\nlines");
  // On this file system a folder name may hold a line break. Browsing to such a folder makes it
  // the output folder.
  ws_.AnswerFolder(QString::fromStdString(dir_ / "two\nlines"));
  QTest::mouseClick(Find<QWidget>("cmdBrowseOutput"), Qt::LeftButton);
  ws_.AnswerMessage(MessageButton::kOk);
  // The save is refused before any file dialog opens. The message names the output folder, and the
  // session stays marked as changed.
  EXPECT_FALSE(window_->SaveProject());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[0].text.contains("output folder")) << ws_.messages[0].text.toStdString();
  EXPECT_TRUE(ws_.fileDialogs.empty());
  EXPECT_TRUE(Session().changed());
}

TEST_F(ProjectFileWindowTest, SaveAsWritesANewFileThatBecomesTheProject) {
  ws_.AnswerFileDialog(Project("first.bkx"));
  // The first Save of a new project has no file to write to, so it opens the dialog that picks
  // first.bkx; that is dialog 0.
  TriggerMenu("mnuSave");
  Type("txtHomePage", "x");

  ws_.AnswerFileDialog(Project("second.bkx"));
  TriggerMenu("mnuSaveAs");
  ASSERT_EQ(ws_.fileDialogs.size(), 2u);
  EXPECT_EQ(ws_.fileDialogs[1].kind, FileDialogKind::kSave);
  EXPECT_EQ(ws_.fileDialogs[1].request.title, "Save Project As...");
  EXPECT_TRUE(ws_.fileDialogs[1].request.confirmOverwrite);
  // The title shows only the file name, with no asterisk, since the save has just been made.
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
  // A cancelled Save As leaves second.bkx as the project's file.
  EXPECT_EQ(Session().path(), dir_ / "Projects/second.bkx");
}

TEST_F(ProjectFileWindowTest, RecentProjectsNewestFirstAndGoneOnesDropped) {
  for (const char* name : {"a.bkx", "b.bkx", "c.bkx"}) {
    ws_.AnswerFileDialog(Project(name));
    TriggerMenu("mnuSaveAs");
  }
  // Three Save As calls give the list newest first: c, b, a.
  EXPECT_EQ(Recent(),
            (QStringList{Project("c.bkx"), Project("b.bkx"), Project("a.bkx")}));
  // A menu entry's caption is "&" plus its number and a space, then the path; the number is its
  // access key.
  EXPECT_EQ(Find<QAction>("mnuRecent1")->text(), "&1 " + Project("c.bkx"));

  // Opening one moves it to the top and opens it.
  TriggerMenu("mnuNew");
  // Before the open, the third entry is a.bkx. Opening it moves it to the top, so the list becomes
  // a, c, b.
  TriggerMenu("mnuRecent3");
  EXPECT_EQ(Session().path(), dir_ / "Projects/a.bkx");
  EXPECT_EQ(Recent().front(), Project("a.bkx"));

  // One that is gone says so and leaves the list.
  std::filesystem::remove(dir_ / "Projects/b.bkx");
  ws_.AnswerMessage(MessageButton::kOk);
  // The third entry is now b.bkx, which was deleted. The message names it, the list keeps a and c,
  // and a.bkx stays open.
  TriggerMenu("mnuRecent3");
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_TRUE(ws_.messages[0].text.contains("b.bkx")) << ws_.messages[0].text.toStdString();
  EXPECT_EQ(Recent(), (QStringList{Project("a.bkx"), Project("c.bkx")}));
  EXPECT_EQ(Session().path(), dir_ / "Projects/a.bkx");

  // At most eight are kept, and the list can be cleared.
  for (int i = 0; i < 10; ++i) {
    ws_.AnswerFileDialog(Project(("p" + std::to_string(i) + ".bkx").c_str()));
    TriggerMenu("mnuSaveAs");
  }
  // Ten more saves would make twelve entries; only the newest eight stay, led by p9.bkx.
  EXPECT_EQ(Recent().size(), 8);
  EXPECT_EQ(Recent().front(), Project("p9.bkx"));
  TriggerMenu("mnuClearRecent");
  EXPECT_TRUE(Recent().isEmpty());
  // Clear List is disabled once there is nothing left to clear.
  EXPECT_FALSE(Find<QAction>("mnuClearRecent")->isEnabled());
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
  // Each case starts with no messages. Its save must fail with its own reason, open no dialog and
  // leave the session changed.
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
    EXPECT_TRUE(Session().changed());
  }

  // Changed to a prefix that reads back as typed: saved.
  Find<ComboBox>("cmbOutputName")->setText("");
  Type("cmbOutputName", "Page");
  ws_.AnswerFileDialog(Project("site.bkx"));
  EXPECT_TRUE(window_->SaveProject());
  // The accepted prefix is stored as its own CRLF-ended line.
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
    // Which kind of control the case names decides how its text is set: a TextBox is filled
    // directly, and anything else is treated as a ComboBox.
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
  // Memory is chosen before the base SetUp, so that setup already runs on the memory file system.
  void SetUp() override {
    UseMemory();
    ProjectFileWindowTest::SetUp();
  }
};

TEST_F(ProjectFileMemoryTest, AFailedSaveSaysWhyAndLeavesTheOldFileWhole) {
  ws_.AnswerFileDialog(Project("site.bkx"));
  TriggerMenu("mnuSave");
  // ReadBack yields "<missing>" for a file that is absent, so the assert confirms the first save
  // wrote the file.
  const std::string old = ReadBack("Projects/site.bkx");
  ASSERT_NE(old, "<missing>");
  Type("txtHomePage", "x");

  // The save's final rename onto site.bkx fails with EACCES. Because only the rename fails, the
  // old file's contents must come through unchanged.
  memory_.FailOn(MemoryFileSystem::Op::kRename, "/app/Projects/site.bkx", EACCES);
  ws_.AnswerMessage(MessageButton::kOk);
  EXPECT_FALSE(window_->SaveProject());
  const MessageRequest& told = ws_.messages.back();
  EXPECT_EQ(told.icon, MessageIcon::kCritical);
  EXPECT_TRUE(told.text.contains("site.bkx")) << told.text.toStdString();
  // The message carries the system's text for EACCES beside the file name.
  EXPECT_TRUE(told.text.contains("Permission denied")) << told.text.toStdString();
  EXPECT_EQ(ReadBack("Projects/site.bkx"), old);
  EXPECT_TRUE(Session().changed());
  // The failed save leaves the change unsaved, so the title keeps its asterisk.
  EXPECT_EQ(window_->windowTitle(), "Brindlemark v 1.2  --  site.bkx*");

  // Closing: Yes, the save fails, and the window stays open.
  ws_.AnswerMessage(MessageButton::kYes);
  // Yes answers the save question and OK answers the failure message. The failed save then keeps
  // the window open, so close() returns false.
  ws_.AnswerMessage(MessageButton::kOk);
  EXPECT_FALSE(window_->close());
}
}  // namespace
}  // namespace bm
