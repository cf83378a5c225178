// The main window's settings controls: what each user action changes in
// the project, what marks it changed, and how the controls that belong
// together follow each other.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "tests/main_window_fixture.h"
#include "ui/main_window.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// Drives the main window's settings controls the way a user or the program would, then checks
// three things: what Shown() reports as the project's settings, whether the session counts as
// changed, and whether the caption carries the trailing star. Most tests call Open() for a fresh
// window; some call it once per case. Several tests first call SaveUnchanged(), so any star that
// follows comes from the step under test. The fake window system ws_ is given its answers to
// dialogs before the click that opens them, and it records every question asked. Paired controls,
// such as the Alphabetize box and its menu item, are checked together after each step.
class SettingsControlsTest : public testing::MainWindowTest {};

TEST_F(SettingsControlsTest, TypingInTheExtensionOrHomePageMarksTheCaption) {
  // The extension is a combo box whose editable part is its line edit, and the home page is a
  // plain line edit. Both go through the same loop so that the same key press is sent to the
  // editable field of each.
  for (const char* name : {"cmbExtension", "txtHomePage"}) {
    SCOPED_TRACE(name);
    MainWindow& window = Open();
    QWidget* box = Find<QWidget>(name);
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    // qobject_cast returns null for the combo box, so the loop falls back to its line edit.
    if (!edit) edit = Find<ComboBox>(name)->lineEdit();
    QTest::keyClick(edit, Qt::Key_X);
    // A single typed character is enough to set the changed flag and add the star.
    EXPECT_TRUE(Session().changed());
    EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  }
  // What was typed is what the run gets, through the 8-bit code page.
  Find<ComboBox>("cmbExtension")->setText(QString::fromUtf8("ph\u00e9"));
  Find<QLineEdit>("txtHomePage")->setText(QString::fromUtf8("http://caf\u00e9.example/\u20ac"));
  const ProjectSettings s = Shown();
  // é and € each come out as a single byte in the run's settings, not as multi-byte sequences.
  EXPECT_EQ(s.fileExtension, "ph\xe9");
  EXPECT_EQ(s.homePageUrl, "http://caf\xe9.example/\x80");
}

TEST_F(SettingsControlsTest, PickingAnExtensionRowMarksTheProject) {
  MainWindow& window = Open();
  ComboBox* extension = Find<ComboBox>("cmbExtension");
  extension->setFocus();
  extension->setCurrentIndex(0);
  // Starting from row 0, one Down arrow moves to row 1, whose text is "htm".
  QTest::keyClick(extension, Qt::Key_Down);  // the user picks "htm"
  EXPECT_EQ(extension->text(), "htm");
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  EXPECT_EQ(Shown().fileExtension, "htm");
}

// A typed prefix is an edit that sets the changed flag but does not rebuild the caption. The star
// only shows once some other change rebuilds it.
TEST_F(SettingsControlsTest, TypingANamingPrefixSetsTheFlagWithoutTheStar) {
  MainWindow& window = Open();
  ComboBox* naming = Find<ComboBox>("cmbOutputName");
  naming->lineEdit()->selectAll();
  QTest::keyClicks(naming->lineEdit(), "Page");
  EXPECT_TRUE(Session().changed());
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
  EXPECT_EQ(Shown().outputNaming, TypeOutputNaming("Page"));
  // Closing asks all the same; dismissing the question keeps the window.
  ws_.AnswerMessage(MessageButton::kCancel);
  // close() returns false because Cancel was chosen, which proves the unstarred caption did not
  // hide the change from the close check.
  EXPECT_FALSE(window.close());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Save Changes?");
  // The next rebuild of the caption shows it.
  Find<QLineEdit>("txtHomePage")->setText("http://x/");
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
}

TEST_F(SettingsControlsTest, NamingRows) {
  const struct {
    int row;
    const char* text;
    std::int16_t position;
    // The row number, the text the box shows, the position stored in OutputNaming, and whether the
    // caption gets its star.
    bool star;  // the caption shows the change at once
  } cases[] = {
      {1, "Underscored (sample_keyword.html)", 1, true},
      {2, "Joined (samplekeyword.html)", 2, true},
      {0, "Hyphenated (sample-keyword.html)", 0, true},
      {3, "", -1, false},  // the custom row empties the text for a prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // Each row is reached twice: once by the program calling setSelectedRow and once by a key
    // press from the neighbouring row. Both routes must give the same result.
    for (bool by_program : {false, true}) {
      MainWindow& window = Open();
      ComboBox* naming = Find<ComboBox>("cmbOutputName");
      if (by_program) {
        naming->setSelectedRow(c.row);
      } else {
        // The user moves through the rows with the keyboard.
        naming->setFocus();
        // The key press must land on c.row. For row 0 the test starts at 1 and presses Up. For row
        // 3 it starts at 2 and presses Down.
        naming->setCurrentIndex(c.row == 0 ? 1 : c.row - 1);
        QTest::keyClick(naming, c.row == 0 ? Qt::Key_Up : Qt::Key_Down);
      }
      EXPECT_EQ(naming->text(), c.text);
      EXPECT_TRUE(Session().changed());
      // Only the custom row (position -1, empty text) leaves the caption without its star, even
      // though it also sets the changed flag.
      EXPECT_EQ(window.windowTitle(), c.star ? kNewProjectCaption + "*" : kNewProjectCaption);
      const OutputNaming naming_setting = Shown().outputNaming;
      EXPECT_EQ(naming_setting.position, c.position);
      EXPECT_EQ(naming_setting.text, c.text);
    }
  }
}

TEST_F(SettingsControlsTest, PickingASnippetLengthMarksTheProject) {
  MainWindow& window = Open();
  ComboBox* snippet = Find<ComboBox>("cmbSnippet");
  snippet->setFocus();
  QTest::keyClick(snippet, Qt::Key_Down);
  EXPECT_EQ(snippet->text(), "100 Characters");
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  // One Down arrow from the first row selects "100 Characters", which is stored as snippet length
  // 1.
  EXPECT_EQ(Shown().snippetLength, 1);
}

TEST_F(SettingsControlsTest, AlphabetizeBoxAndMenuStayInStep) {
  MainWindow& window = Open();
  CheckBox* box = Find<CheckBox>("chkAlphabeticIndex");
  QAction* menu = Action("mnuAlphabetize");
  auto click_box = [&] {
    // The click lands 6 pixels from the left edge and halfway down the box, so it hits the tick
    // part of the control.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  };
  const struct {
    const char* step;
    std::function<void()> act;
    bool ticked;
  } steps[] = {
      {"menu", [&] { menu->trigger(); }, true},
      {"box", click_box, false},
      {"box", click_box, true},
      {"menu", [&] { menu->trigger(); }, false},
      {"program", [&] { box->setValue(true); }, true},
  };
  // The steps run in order on one window, so each step's expected tick depends on the step before
  // it. For example, "menu" ticks, then "box" unticks, then "box" ticks again.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    SaveUnchanged();
    step.act();
    EXPECT_EQ(box->isChecked(), step.ticked);
    EXPECT_EQ(menu->isChecked(), step.ticked);
    // alphabetize is stored as the number 1 or 0, not as a bool.
    EXPECT_EQ(Shown().alphabetize, step.ticked ? 1 : 0);
    EXPECT_EQ(window.windowTitle(), kSavedCaption + "*");
  }
}

TEST_F(SettingsControlsTest, LineSpacingItemsActAsAPair) {
  // The two spacing items behave like radio buttons: triggering one marks it and clears the other.
  const struct {
    const char* item;
    bool single;
  } steps[] = {
      {"mnuSingleSpaced", true},
      {"mnuSingleSpaced", true},  // the marked item keeps its mark
      {"mnuNoSpace", false},
      {"mnuNoSpace", false},
      {"mnuSingleSpaced", true},
  };
  MainWindow& window = Open();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    SaveUnchanged();
    Action(step.item)->trigger();
    EXPECT_EQ(Action("mnuSingleSpaced")->isChecked(), step.single);
    EXPECT_EQ(Action("mnuNoSpace")->isChecked(), !step.single);
    EXPECT_EQ(Shown().singleSpaced, step.single);
    EXPECT_EQ(window.windowTitle(), kSavedCaption + "*");
  }
}

// The index's three orders: the box, the Alphabetize item and Newest First
// each turn the other off when they turn on, and off again is the listing
// order.
TEST_F(SettingsControlsTest, AlphabetizeAndNewestFirstExcludeEachOther) {
  MainWindow& window = Open();
  CheckBox* box = Find<CheckBox>("chkAlphabeticIndex");
  auto click_box = [&] {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  };
  // alphabetized covers both the box and the Alphabetize item, which always agree. newest covers
  // the Newest First item.
  const struct {
    const char* step;
    std::function<void()> act;
    bool alphabetized, newest;
  } steps[] = {
      {"newest first", [&] { Action("mnuNewestFirst")->trigger(); }, false, true},
      {"alphabetize item", [&] { Action("mnuAlphabetize")->trigger(); }, true, false},
      {"newest first", [&] { Action("mnuNewestFirst")->trigger(); }, false, true},
      {"box", click_box, true, false},
      {"box", click_box, false, false},
      {"newest first", [&] { Action("mnuNewestFirst")->trigger(); }, false, true},
      {"newest first", [&] { Action("mnuNewestFirst")->trigger(); }, false, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    SaveUnchanged();
    step.act();
    EXPECT_EQ(box->isChecked(), step.alphabetized);
    EXPECT_EQ(Action("mnuAlphabetize")->isChecked(), step.alphabetized);
    EXPECT_EQ(Action("mnuNewestFirst")->isChecked(), step.newest);
    EXPECT_EQ(Shown().alphabetize, step.alphabetized ? 1 : 0);
    EXPECT_EQ(Shown().newestFirst, step.newest);
    EXPECT_EQ(window.windowTitle(), kSavedCaption + "*");
  }
}

// Publish Future Posts turns its option over; Page Size picks one size of
// its list, the others' marks cleared; a saved project opens with both.
TEST_F(SettingsControlsTest, FuturePostsAndPageSizeItemsSetTheirOptions) {
  MainWindow& window = Open();
  QAction* future = Action("mnuPublishFuture");
  EXPECT_FALSE(future->isChecked());
  // A new project starts with page size 0 ticked and future posts off.
  EXPECT_TRUE(Action("mnuPageSize0")->isChecked());
  SaveUnchanged();
  future->trigger();
  EXPECT_TRUE(Shown().publishFuture);
  EXPECT_EQ(window.windowTitle(), kSavedCaption + "*");
  Action("mnuPageSize20")->trigger();
  EXPECT_EQ(Shown().pageSize, 20);
  // Only the size just picked keeps its mark. The other four sizes lose theirs.
  for (const char* other : {"mnuPageSize0", "mnuPageSize10", "mnuPageSize50", "mnuPageSize100"})
    EXPECT_FALSE(Action(other)->isChecked()) << other;

  // Save returns nullopt when it succeeds.
  ASSERT_EQ(Session().Save(), std::nullopt);
  Session().New();
  // File New resets both marks, so the checks after reopening show that they come back from the
  // saved file.
  EXPECT_FALSE(future->isChecked());
  EXPECT_TRUE(Action("mnuPageSize0")->isChecked());
  ASSERT_TRUE(window.OpenProjectFile(workspace_.Folder("Projects/t.bkx")));
  EXPECT_TRUE(future->isChecked());
  EXPECT_TRUE(Action("mnuPageSize20")->isChecked());
  EXPECT_FALSE(Action("mnuPageSize0")->isChecked());
}

// Feed and Sitemap and Keep Stale Pages are plain options: each item turns
// its own option over and marks the project. A new project has a feed.
TEST_F(SettingsControlsTest, FeedAndStalePagesItemsTurnTheirOptions) {
  MainWindow& window = Open();
  QAction* feed = Action("mnuFeedAndSitemap");
  QAction* stale = Action("mnuKeepStalePages");
  EXPECT_TRUE(feed->isChecked());
  EXPECT_FALSE(stale->isChecked());
  const struct {
    QAction* item;
    bool feed, stale;
  } steps[] = {{feed, false, false}, {stale, false, true}, {feed, true, true}, {stale, true, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item->objectName().toStdString());
    SaveUnchanged();
    step.item->trigger();
    EXPECT_EQ(feed->isChecked(), step.feed);
    EXPECT_EQ(stale->isChecked(), step.stale);
    EXPECT_EQ(Shown().feedAndSitemap, step.feed);
    EXPECT_EQ(Shown().keepStalePages, step.stale);
    EXPECT_EQ(window.windowTitle(), kSavedCaption + "*");
  }

  // A project file without the options opens with both off and File > New
  // turns the feed on again; the marks follow.
  feed->trigger();
  Action("mnuNewestFirst")->trigger();
  ASSERT_EQ(Session().Save(), std::nullopt);
  Session().New();
  EXPECT_FALSE(Action("mnuNewestFirst")->isChecked());
  ASSERT_TRUE(window.OpenProjectFile(workspace_.Folder("Projects/t.bkx")));
  EXPECT_TRUE(Action("mnuNewestFirst")->isChecked());
  EXPECT_FALSE(feed->isChecked());
  EXPECT_FALSE(stale->isChecked());
  // Opening a project file is not itself a change.
  EXPECT_FALSE(Session().changed());
  // File New turns the feed back on and clears Newest First. That is the reverse of the file just
  // opened.
  Action("mnuNew")->trigger();
  EXPECT_TRUE(feed->isChecked());
  EXPECT_FALSE(Action("mnuNewestFirst")->isChecked());
}

TEST_F(SettingsControlsTest, BrowsingForFolders) {
  const struct {
    const char* button;
    const char* label;
    const char* title;
  } cases[] = {
      {"cmdBroweInput", "lblInput", "Select Input Directory..."},
      {"cmdBrowseOutput", "lblOutput", "Select Output Directory..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    MainWindow& window = Open();
    QLabel* label = Find<QLabel>(c.label);
    const QString before = label->text();
    // folderTitles is cleared because each case runs Open() again and checks only its own two
    // browses.
    ws_.folderTitles.clear();

    ws_.AnswerFolder(std::nullopt);  // cancelled: the label stays, the project is changed
    Find<QToolButton>(c.button)->click();
    EXPECT_EQ(label->text(), before);
    EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");

    SaveUnchanged();
    ws_.AnswerFolder(QString::fromUtf8("/srv/sites/caf\u00e9 & <b>bar</b>"));
    Find<QToolButton>(c.button)->click();
    EXPECT_EQ(label->text(), QString::fromUtf8("/srv/sites/caf\u00e9 & <b>bar</b>"));
    EXPECT_TRUE(Session().changed());
    // Two titles are recorded, one for the cancelled browse and one for the answered browse.
    EXPECT_EQ(ws_.folderTitles, (QStringList{c.title, c.title}));
    // Browse starts at the folder shown, as spelt on disk.
    const QString real = QString::fromStdString(dir_ / (c.label == std::string("lblInput") ? "Input" : "Output"));
    EXPECT_EQ(ws_.folderStarts, (QStringList{real, real}));
    ws_.folderStarts.clear();
  }
  // Shown() reads the window opened last, which is the output case. So only the output folder
  // holds the answer, and the input folder keeps its starting value.
  const ProjectSettings s = Shown();
  // Unlike the extension and home page, the folder is not passed through the 8-bit code page. é
  // stays the two bytes of its UTF-8 form.
  EXPECT_EQ(s.outputFolder, "/srv/sites/caf\xc3\xa9 & <b>bar</b>");  // a path keeps its own bytes
  EXPECT_EQ(s.inputFolder, workspace_.app_folder() + "Input");
}

TEST_F(SettingsControlsTest, OpeningAFolderInTheFileBrowser) {
  Open();
  Find<QToolButton>("cmdOpenInput")->click();
  Find<QToolButton>("cmdOpenOutput")->click();
  // The folders on disk are "Input" and "Output": the labels say so, and
  // those are what the file browser is asked to show.
  EXPECT_EQ(ws_.openedFolders, (QStringList{FromLocalPath(workspace_.app_folder() + "Input"),
                                            FromLocalPath(workspace_.app_folder() + "Output")}));
  // Opening a folder that exists raises no message.
  EXPECT_TRUE(ws_.messages.empty());

  // From here on, opening a folder fails with the given reason. The OK answer is queued for the
  // error message that follows.
  ws_.FailOpenFolder("no file browser is installed");
  ws_.AnswerMessage(MessageButton::kOk);
  Find<QToolButton>("cmdOpenOutput")->click();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
  EXPECT_TRUE(ws_.messages[0].text.contains("no file browser is installed"));
  EXPECT_TRUE(ws_.messages[0].text.contains(FromLocalPath(workspace_.app_folder() + "Output")))
      << "the message names the folder as the label does";
  // A failed open reports the error but leaves the project unchanged.
  EXPECT_FALSE(Session().changed());
}

TEST_F(SettingsControlsTest, PickingAColourMarksTheProject) {
  MainWindow& window = Open();
  // A cancelled colour pick leaves the caption without its star.
  ws_.AnswerColor(std::nullopt);
  Find<ColorButton>("cbColor")->click();
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
  ws_.AnswerColor(255);
  Find<ColorButton>("cbColor")->click();
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  EXPECT_EQ(Shown().backgroundColor, 255);
  // Both picks are offered the same starting colour, because the cancelled pick changed nothing.
  EXPECT_EQ(ws_.colorStarts, (std::vector<std::int32_t>{16777215, 16777215}));
}

TEST_F(SettingsControlsTest, HomePageCaretGoesAfterTheScheme) {
  MainWindow& window = Open();
  // The window must be active before focus moves, or setFocus would not give the line edit real
  // focus.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* home = Find<QLineEdit>("txtHomePage");
  QWidget* other = Find<QWidget>("cmbSnippet");

  // Every focus reason, whether Tab, mouse or program, puts the caret after the scheme and selects
  // nothing.
  for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason, Qt::OtherFocusReason}) {
    other->setFocus();
    home->setFocus(reason);
    ASSERT_TRUE(home->hasFocus());
    EXPECT_EQ(home->cursorPosition(), 7) << reason;
    EXPECT_FALSE(home->hasSelectedText()) << reason;
  }
  // Any other text gets the usual focus: Tab selects it all.
  home->setText("http://example.com");
  other->setFocus();
  home->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(home->selectedText(), "http://example.com");
}

TEST_F(SettingsControlsTest, FileNewKeepsTheSnippetLengthAndResetsTheRest) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  MainWindow& window = Open();
  SaveUnchanged();
  // Every setting is changed before New so the test can show which ones New resets and which one
  // it keeps.
  Find<ComboBox>("cmbSnippet")->setSelectedRow(3);
  List(TemplateKind::kArticle)->setSelectedPosition(1);
  Find<ComboBox>("cmbExtension")->setText("php");
  Find<ComboBox>("cmbOutputName")->setText("Page");
  Find<QLineEdit>("txtHomePage")->setText("http://example.com");
  Find<CheckBox>("chkAlphabeticIndex")->setValue(true);
  Action("mnuSingleSpaced")->trigger();
  ws_.AnswerFolder(QString("/elsewhere"));
  Find<QToolButton>("cmdBroweInput")->click();
  ws_.AnswerColor(0);
  Find<ColorButton>("cbColor")->click();
  ASSERT_EQ(Shown().snippetLength, 3);

  // No means the changes are discarded without saving, and New goes ahead.
  ws_.AnswerMessage(MessageButton::kNo);  // drop the changes
  Action("mnuNew")->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Save Changes?");
  // The whole settings must equal those of a fresh project, with snippet length 3 still in place.
  EXPECT_EQ(Shown(), NewProject(2, 0, 3));
  EXPECT_EQ(Find<ComboBox>("cmbSnippet")->text(), "300 Characters");
  EXPECT_FALSE(Action("mnuAlphabetize")->isChecked());
  EXPECT_EQ(Session().path(), "New Project");
  EXPECT_FALSE(Session().changed());
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
  // Template lists are not part of the reset, so the Article list still has a row selected.
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
}

TEST_F(SettingsControlsTest, EveryCloseRequestClosesTheWindow) {
  const struct {
    const char* way;
    // Each way receives the window, though only some of them use it.
    std::function<void(MainWindow&)> close;
  } cases[] = {
      {"Esc", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"Esc in a box", [this](MainWindow&) {
         QTest::keyClick(Find<QLineEdit>("txtHomePage"), Qt::Key_Escape);
       }},
      {"Esc in a combo box", [this](MainWindow&) {
         QTest::keyClick(Find<ComboBox>("cmbExtension")->lineEdit(), Qt::Key_Escape);
       }},
      {"Esc in a list", [this](MainWindow&) {
         QTest::keyClick(List(TemplateKind::kArticle), Qt::Key_Escape);
       }},
      {"cmdExit", [this](MainWindow&) { Find<QToolButton>("cmdExit")->click(); }},
      {"File > Exit", [this](MainWindow&) { Action("mnuExit")->trigger(); }},
      {"close box", [](MainWindow& w) { w.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    MainWindow& window = Open();
    // The project is marked changed so that every way of closing has to get past the save
    // question.
    Session().MarkChanged();
    ws_.AnswerMessage(MessageButton::kNo);  // a changed project asks first
    c.close(window);
    // The window is hidden after the No answer, whichever way the close was requested.
    EXPECT_FALSE(window.isVisible());
    ASSERT_FALSE(ws_.messages.empty());
    EXPECT_EQ(ws_.messages.back().title, "Save Changes?");
    // Messages are cleared so the next case checks only its own question.
    ws_.messages.clear();
  }
}

}  // namespace
}  // namespace bm
