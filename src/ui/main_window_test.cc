// The main window as it is built and as it shows the session: where each
// control stands, the menus, a new project at first start, the caption,
// and the session shown and edited through the window.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "template_windows/template_kind_widgets.h"
#include "tests/main_window_fixture.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// Gives these view tests their own suite name over the shared main-window fixture, which supplies
// Open, Find, Action, Session and the workspace helpers used below.
class MainWindowViewTest : public testing::MainWindowTest {};

TEST_F(MainWindowViewTest, EveryControlStandsWhereTheLayoutPutsIt) {
  // One row per control; the sizes are in twips, and the loop divides each by 15 to get the pixels
  // it compares against, so 120 twips is 8 px.
  const struct {
    const char* name;
    const char* parent;  // the frame that holds it, or "client"
    int left, top, width, height;  // twips
    const char* caption;
  } cases[] = {
      {"Line1", "client", 0, 0, 9480, -1, nullptr},
      {"Frame1", "client", 120, 120, 4575, 2775, "Article Template"},
      {"lstArticles", "Frame1", 120, 240, 4335, 1815, nullptr},
      {"cmdNewArticle", "Frame1", 120, 2220, 1335, 375, "&New"},
      {"cmdEditArticle", "Frame1", 1620, 2220, 1335, 375, "&Edit"},
      {"cmdDeleteArticle", "Frame1", 3120, 2220, 1335, 375, "&Delete"},
      {"Frame2", "client", 4800, 120, 4575, 2775, "Index Template"},
      {"lstIndex", "Frame2", 120, 240, 4335, 1815, nullptr},
      {"cmdNewIndex", "Frame2", 120, 2220, 1335, 375, "&New"},
      {"cmdEditIndex", "Frame2", 1620, 2220, 1335, 375, "&Edit"},
      {"cmdDeleteIndex", "Frame2", 3120, 2220, 1335, 375, "&Delete"},
      {"Frame3", "client", 120, 3000, 7215, 975, "Input Directory"},
      {"lblInput", "Frame3", 240, 270, 4695, 495, nullptr},
      {"cmdOpenInput", "Frame3", 5040, 165, 975, 735, "Open"},
      {"cmdBroweInput", "Frame3", 6120, 165, 975, 735, "Browse"},
      {"Frame4", "client", 120, 4080, 7215, 975, "Output Directory"},
      {"lblOutput", "Frame4", 240, 270, 4695, 495, nullptr},
      {"cmdOpenOutput", "Frame4", 5040, 165, 975, 735, "Open"},
      {"cmdBrowseOutput", "Frame4", 6120, 165, 975, 735, "Browse"},
      {"Frame5", "client", 120, 5160, 7215, 1815, "Other Options"},
      // The first row of the options is spread out (OptionsRowNothingTouches);
      // the labels below stand level with their fields.
      {"cbColor", "Frame5", 6360, 210, 735, 255, nullptr},
      {"Label3", "Frame5", 240, 570, 1455, 285, "Home Page URL:"},
      {"txtHomePage", "Frame5", 1680, 570, 5415, 285, nullptr},
      {"Label4", "Frame5", 240, 960, 1455, 315, "Output Filename:"},
      {"cmbOutputName", "Frame5", 1680, 960, 5415, 315, nullptr},
      {"Label5", "Frame5", 240, 1320, 1455, 315, "Snippet Length:"},
      {"cmbSnippet", "Frame5", 1680, 1320, 5415, 315, nullptr},
      // Where the live preview is served, while it is on.
      {"lblLivePreview", "client", 7440, 3000, 1935, 735, nullptr},
      {"cmdStart", "client", 7440, 3825, 1935, 855, "Create Articles && Index"},
      {"cmdExit", "client", 7440, 4920, 1935, 855, "E&xit Program"},
  };
  MainWindow& window = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Controls are looked up by object name, so renaming a control in the window breaks this table
    // rather than silently passing.
    const QWidget* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    // The parent is compared by object name, so a control moved into another frame fails here even
    // if its geometry still matches.
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
    const QRect g = widget->geometry();
    EXPECT_EQ(g.x(), c.left / 15);
    EXPECT_EQ(g.y(), c.top / 15);
    EXPECT_EQ(g.width(), c.width / 15);
    // A height of -1 means only position and width are checked; Line1 is the only row that uses
    // it.
    if (c.height >= 0) {
      EXPECT_EQ(g.height(), c.height / 15);
    }
    // Rows with a null caption stop here; any other row must be a group box, label or button, or
    // the else branch records a failure.
    if (!c.caption) continue;
    if (auto* frame = qobject_cast<const QGroupBox*>(widget))
      EXPECT_EQ(frame->title(), c.caption);
    else if (auto* label = qobject_cast<const QLabel*>(widget))
      EXPECT_EQ(label->text(), c.caption);
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
      EXPECT_EQ(button->text(), c.caption);
    else
      ADD_FAILURE() << "no caption to check";
  }

  // The client area holds every frame with a margin below the lowest one;
  // the window opens at that size and may be made larger.
  const QWidget* client = Find<QWidget>("client");
  // 632 px is 9480 twips / 15, the width of Line1 across the client area.
  EXPECT_EQ(client->width(), 632);
  // The lowest frame, Frame5, ends at 5160 + 1815 twips; adding a 120-twip margin gives 7095, so
  // the client must be at least 473 px high.
  EXPECT_GE(client->height(), (5160 + 1815 + 120) / 15);
  // A minimum height below the maximum means the window can be resized vertically.
  EXPECT_LT(window.minimumSize().height(), window.maximumSize().height());
  // The lists are sorted lists; the snippet box offers its rows only.
  EXPECT_FALSE(Find<ComboBox>("cmbSnippet")->isEditable());
  // The extension and naming boxes accept typed values, which the tests below rely on when they
  // type into cmbExtension and when the session's TypeOutputNaming shows as free text.
  EXPECT_TRUE(Find<ComboBox>("cmbExtension")->isEditable());
  EXPECT_TRUE(Find<ComboBox>("cmbOutputName")->isEditable());
}

// In the first row of "Other Options" nothing touches: each caption has
// the room it needs, with a gap before the next control, at whatever font
// size the window settled on; every caption is level with its field, so
// their texts share a baseline.
TEST_F(MainWindowViewTest, OptionsRowNothingTouches) {
  Open();
  const char* row[] = {"chkAlphabeticIndex", "Label2", "cmbExtension", "Label1", "cbColor"};
  const QWidget* frame = Find<QWidget>("Frame5");
  int previous_right = -1;
  for (const char* name : row) {
    SCOPED_TRACE(name);
    const QWidget* widget = Find<QWidget>(name);
    // Each control must begin at least 4 px past the right edge of the one before it, walking the
    // row from left to right.
    EXPECT_GE(widget->x(), previous_right + 4) << "a gap before it";
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget)) {
      // Only labels and check boxes are held to their size hint, since their text is what could be
      // cut off.
      EXPECT_GE(widget->width(), widget->sizeHint().width()) << "the whole caption shows";
    }
    // The right edge may not pass the frame's width, so the last control, cbColor, still lies
    // inside Frame5.
    EXPECT_LE(widget->geometry().right(), frame->width());
    previous_right = widget->geometry().right();
  }
  EXPECT_EQ(Find<QWidget>("chkAlphabeticIndex")->x(), 240 / 15);
  // Each caption is paired with the field it stands beside; the three captions of the first row
  // all level with cmbExtension.
  const struct {
    const char* caption;
    const char* field;
  } pairs[] = {{"chkAlphabeticIndex", "cmbExtension"}, {"Label2", "cmbExtension"},
               {"Label1", "cmbExtension"},             {"Label3", "txtHomePage"},
               {"Label4", "cmbOutputName"},            {"Label5", "cmbSnippet"}};
  for (const auto& p : pairs) {
    const QWidget* caption = Find<QWidget>(p.caption);
    const QWidget* field = Find<QWidget>(p.field);
    EXPECT_EQ(caption->y(), field->y()) << p.caption;
    EXPECT_EQ(caption->height(), field->height()) << p.caption;
    if (auto* label = qobject_cast<const QLabel*>(caption)) {
      // Equal top and height are not enough on their own: the label text must also be vertically
      // centred to sit on the field's baseline.
      EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << p.caption;
    }
  }
}

TEST_F(MainWindowViewTest, CaptionsFitTheirControls) {
  Open();
  int checked = 0;
  // Every descendant of the client area is visited, frames included; group boxes are none of the
  // three kinds tested and are skipped.
  for (QWidget* widget : Find<QWidget>("client")->findChildren<QWidget*>()) {
    QString caption;
    int extra = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->objectName().startsWith("lbl")) continue;  // folder paths wrap
      caption = label->text();
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      caption = box->text();
      // A check box needs room for its indicator as well as its text, so the style's indicator
      // width is added to what it needs.
      extra = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      caption = button->text();
    } else {
      continue;
    }
    // Turns the shown caption into its drawn text: "&&" is parked as a placeholder, single
    // mnemonic "&" marks are dropped, then the placeholder becomes a literal "&", so "Create
    // Articles && Index" measures as "Create Articles & Index" and "E&xit Program" as "Exit
    // Program".
    caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
    // The width needed is measured with the control's own font metrics, so the check follows
    // whatever font size the window settled on.
    const int needed = widget->fontMetrics().horizontalAdvance(caption) + extra;
    EXPECT_LE(needed, widget->width()) << widget->objectName().toStdString() << ": "
                                       << caption.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 15);  // the labels, the box and the buttons were all looked at
}

TEST_F(MainWindowViewTest, MenusCarryTheirCaptionsAndShortcuts) {
  const struct {
    const char* name;
    const char* caption;
    // An empty key sequence means the item must have no shortcut at all.
    QKeySequence shortcut;
  } cases[] = {
      {"mnuFile", "&File", {}},
      {"mnuNew", "&New", QKeySequence("Ctrl+N")},
      {"mnuSave", "&Save", QKeySequence("Ctrl+S")},
      {"mnuOpen", "&Open", QKeySequence("Ctrl+O")},
      {"mnuExit", "E&xit", QKeySequence("Ctrl+F4")},
      {"mnuOutput", "&Output", {}},
      {"mnuAlphabetize", "Alphabetize Results", {}},
      {"mnuLS", "Line Spacing", {}},
      {"mnuNoSpace", "&No Spaces", {}},
      {"mnuSingleSpaced", "&Single Spaced", {}},
      // Beyond those: Save As and the recent projects before the exit item,
      // and View Site, with shortcuts no other item has.
      {"mnuSaveAs", "Save &As...", QKeySequence("Ctrl+Shift+S")},
      {"mnuRecent", "&Recent Projects", {}},
      {"mnuViewSite", "&View Site", QKeySequence("Ctrl+B")},
      {"mnuNewestFirst", "&Newest First", {}},
      {"mnuFeedAndSitemap", "&Feed and Sitemap", {}},
      {"mnuKeepStalePages", "&Keep Stale Pages", {}},
      {"mnuPublishFuture", "Publish F&uture Posts", {}},
      {"mnuPageSize", "&Page Size", {}},
      {"mnuPageSize0", "&One Page", {}},
      {"mnuPageSize10", "10 per Page", {}},
      {"mnuLivePreview", "&Live Preview", {}},
      {"mnuPublish", "&Publish", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
      {"mnuShowChanges", "Show C&hanges", {}},
      {"mnuPublishTo", "Publish &To...", {}},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QAction* action = Action(c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.caption);
    // Shortcuts are compared exactly, so adding a shortcut to an item listed with none fails the
    // test.
    EXPECT_EQ(action->shortcut(), c.shortcut);
  }
  // mnus1 and mnus2 are separators named like the other items, which lets the order check below
  // find them.
  EXPECT_TRUE(Action("mnus1")->isSeparator());
  const QList<QAction*> file = Find<QMenu>("mnuFile")->actions();
  // The File menu holds exactly these 11 entries in this order, with mnus2 before the publish
  // items and mnus1 just above Exit.
  ASSERT_EQ(file.size(), 11);
  EXPECT_EQ(file[0], Action("mnuNew"));
  EXPECT_EQ(file[1], Action("mnuSave"));
  EXPECT_EQ(file[2], Action("mnuOpen"));
  EXPECT_EQ(file[3], Action("mnuSaveAs"));
  EXPECT_EQ(file[4], Action("mnuRecent"));
  EXPECT_EQ(file[5], Action("mnus2"));
  EXPECT_EQ(file[6], Action("mnuPublish"));
  EXPECT_EQ(file[7], Action("mnuShowChanges"));
  EXPECT_EQ(file[8], Action("mnuPublishTo"));
  EXPECT_EQ(file[9], Action("mnus1"));
  EXPECT_EQ(file[10], Action("mnuExit"));
  // The Line Spacing submenu holds exactly its two spacing items, No Spaces first.
  EXPECT_EQ(Find<QMenu>("mnuLS")->actions(),
            (QList<QAction*>{Action("mnuNoSpace"), Action("mnuSingleSpaced")}));
}

TEST_F(MainWindowViewTest, FirstStartShowsANewUnchangedProject) {
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kIndex, "i.html");
  MainWindow& window = Open();

  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
  EXPECT_EQ(Session().path(), "New Project");
  EXPECT_FALSE(Session().changed());
  // kKinds covers both template kinds; with at least one template of each written, each list
  // selects row 0 and all three of its buttons are enabled.
  for (TemplateKind kind : kKinds) {
    EXPECT_EQ(List(kind)->selectedPosition(), 0);
    EXPECT_TRUE(Button(Info(kind).newButton)->isEnabled());
    EXPECT_TRUE(Button(Info(kind).editButton)->isEnabled());
    EXPECT_TRUE(Button(Info(kind).deleteButton)->isEnabled());
  }
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedText(), "a.html");

  const ComboBox* naming = Find<ComboBox>("cmbOutputName");
  EXPECT_EQ(naming->text(), "Hyphenated (sample-keyword.html)");
  EXPECT_EQ(naming->selectedRow(), 0);
  // The naming box offers four rows and starts on the first, the hyphenated style.
  EXPECT_EQ(naming->count(), 4);
  const ComboBox* snippet = Find<ComboBox>("cmbSnippet");
  EXPECT_EQ(snippet->text(), "No Snippets");
  EXPECT_EQ(snippet->selectedRow(), 0);
  // The snippet box offers ten rows, from "No Snippets" at row 0 to "900 Characters" at row 9.
  EXPECT_EQ(snippet->count(), 10);
  EXPECT_EQ(snippet->itemText(9), "900 Characters");
  const ComboBox* extension = Find<ComboBox>("cmbExtension");
  EXPECT_EQ(extension->text(), "html");
  EXPECT_EQ(extension->count(), 4);
  EXPECT_EQ(extension->itemText(3), "php");

  // The working folders as spelt on disk, as they are shown, opened and stored.
  EXPECT_EQ(Find<QLabel>("lblInput")->text(), FromLocalPath(workspace_.app_folder() + "Input"));
  EXPECT_EQ(Find<QLabel>("lblOutput")->text(), FromLocalPath(workspace_.app_folder() + "Output"));
  EXPECT_TRUE(Action("mnuNoSpace")->isChecked());
  EXPECT_FALSE(Action("mnuSingleSpaced")->isChecked());
  EXPECT_FALSE(Find<CheckBox>("chkAlphabeticIndex")->isChecked());
  EXPECT_FALSE(Action("mnuAlphabetize")->isChecked());
  EXPECT_FALSE(Action("mnuNewestFirst")->isChecked());
  EXPECT_TRUE(Action("mnuFeedAndSitemap")->isChecked());
  EXPECT_FALSE(Action("mnuKeepStalePages")->isChecked());
  EXPECT_EQ(Find<ColorButton>("cbColor")->color(), 16777215);
  EXPECT_EQ(Find<QLineEdit>("txtHomePage")->text(), "http://");

  // Shown reads the settings as the window presents them; they must equal a new project built by
  // the fixture for this set of templates.
  EXPECT_EQ(Shown(), NewProject(2, 1, 0));
}

TEST_F(MainWindowViewTest, FirstStartWithoutTemplatesSelectsNothing) {
  MainWindow& window = Open();
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
  for (TemplateKind kind : kKinds) {
    // With no templates each list selects position -1 and its edit and delete buttons are
    // disabled; the new buttons are not checked here.
    EXPECT_EQ(List(kind)->selectedPosition(), -1);
    EXPECT_FALSE(Button(Info(kind).editButton)->isEnabled());
    EXPECT_FALSE(Button(Info(kind).deleteButton)->isEnabled());
  }
  EXPECT_EQ(Shown(), NewProject(0, 0, 0));
}

TEST_F(MainWindowViewTest, CaptionNamesTheProjectFileAndMarksChanges) {
  MainWindow& window = Open();
  const std::string saved = workspace_.Folder("Projects/cats.bkx");
  const struct {
    const char* step;
    // The steps run in order and each builds on the state the previous one left behind.
    std::function<void()> act;
    const char* caption;
  } steps[] = {
      {"new", [] {}, "Brindlemark v 1.2  --  New Project"},
      {"changed", [this] { Session().MarkChanged(); }, "Brindlemark v 1.2  --  New Project*"},
      {"saved", [&] { ASSERT_FALSE(Session().SaveNew(saved)); }, "Brindlemark v 1.2  --  cats.bkx"},
      {"changed again", [this] { Session().MarkChanged(); }, "Brindlemark v 1.2  --  cats.bkx*"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(window.windowTitle(), step.caption);
  }
}

// ---------------------------------------------------------------------------
// The window over its session

// Every setting of a session changed before any window shows it: the
// window built over it shows them all, and the caption shows the change.
TEST_F(MainWindowViewTest, AWindowShowsTheSessionItIsBuiltOver) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kIndex, "i.html");
  ProjectSession& session = NewSession();
  session.ChooseTemplate(TemplateKind::kArticle, 1);
  // Index -1 chooses no index template, so the index list selects nothing and its edit button is
  // disabled.
  session.ChooseTemplate(TemplateKind::kIndex, -1);
  session.SetFolder(ProjectFolder::kInput, "/srv/in");
  session.SetFolder(ProjectFolder::kOutput, "/srv/out");
  session.ToggleAlphabetize();
  session.SetFileExtension("php");
  session.SetBackgroundColor(255);
  session.SetHomePage("http://example.org/");
  session.ChooseSingleSpaced();
  // A typed naming is not one of the rows, so the naming box shows the text with no row selected
  // (-1).
  session.TypeOutputNaming("Page");
  // Snippet row 3 shows as "300 Characters", just as row 9 shows "900 Characters".
  session.ChooseSnippetLength(3);

  MainWindow& window = ShowWindow();
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedText(), "b.html");
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), -1);
  EXPECT_FALSE(Button("cmdEditIndex")->isEnabled());
  EXPECT_EQ(Find<QLabel>("lblInput")->text(), "/srv/in");
  EXPECT_EQ(Find<QLabel>("lblOutput")->text(), "/srv/out");
  EXPECT_TRUE(Find<CheckBox>("chkAlphabeticIndex")->isChecked());
  EXPECT_TRUE(Action("mnuAlphabetize")->isChecked());
  EXPECT_EQ(Find<ComboBox>("cmbExtension")->text(), "php");
  EXPECT_EQ(Find<ColorButton>("cbColor")->color(), 255);
  EXPECT_EQ(Find<QLineEdit>("txtHomePage")->text(), "http://example.org/");
  EXPECT_TRUE(Action("mnuSingleSpaced")->isChecked());
  EXPECT_FALSE(Action("mnuNoSpace")->isChecked());
  EXPECT_EQ(Find<ComboBox>("cmbOutputName")->text(), "Page");
  EXPECT_EQ(Find<ComboBox>("cmbOutputName")->selectedRow(), -1);
  EXPECT_EQ(Find<ComboBox>("cmbSnippet")->text(), "300 Characters");
  // The caption carries the change mark because the session was changed before the window was
  // built.
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  // Showing the session changed nothing in it.
  EXPECT_EQ(Session().chosenTemplate(TemplateKind::kArticle), 1);
  EXPECT_EQ(Session().settings().outputNaming, TypeOutputNaming("Page"));
}

// A change made to the session, not through the window, shows at once in
// the window that shows it.
TEST_F(MainWindowViewTest, AChangeToTheSessionShowsAtOnce) {
  WriteTemplate(TemplateKind::kIndex, "i.html");
  MainWindow& window = Open();
  // Cases run in order against one window, so each case sees the session as the earlier ones left
  // it.
  const struct {
    const char* change;
    std::function<void()> act;
    std::function<bool()> shown;
  } cases[] = {
      {"input folder", [&] { Session().SetFolder(ProjectFolder::kInput, "/a/b"); },
       [&] { return Find<QLabel>("lblInput")->text() == "/a/b"; }},
      {"alphabetize", [&] { Session().ToggleAlphabetize(); },
       [&] { return Find<CheckBox>("chkAlphabeticIndex")->isChecked() &&
                    Action("mnuAlphabetize")->isChecked(); }},
      {"newest first", [&] { Session().ToggleNewestFirst(); },
       [&] { return Action("mnuNewestFirst")->isChecked() &&
                    !Find<CheckBox>("chkAlphabeticIndex")->isChecked() &&
                    !Action("mnuAlphabetize")->isChecked(); }},
      {"feed and sitemap", [&] { Session().ToggleFeedAndSitemap(); },
       [&] { return !Action("mnuFeedAndSitemap")->isChecked(); }},
      {"keep stale pages", [&] { Session().ToggleKeepStalePages(); },
       [&] { return Action("mnuKeepStalePages")->isChecked(); }},
      {"home page", [&] { Session().SetHomePage("http://z/"); },
       [&] { return Find<QLineEdit>("txtHomePage")->text() == "http://z/"; }},
      {"naming row", [&] { Session().PickOutputNaming(2); },
       [&] { return Find<ComboBox>("cmbOutputName")->selectedRow() == 2; }},
      {"snippet", [&] { Session().ChooseSnippetLength(9); },
       [&] { return Find<ComboBox>("cmbSnippet")->text() == "900 Characters"; }},
      {"no index template", [&] { Session().ChooseTemplate(TemplateKind::kIndex, -1); },
       [&] { return List(TemplateKind::kIndex)->selectedPosition() == -1 &&
                    !Button("cmdDeleteIndex")->isEnabled(); }},
      {"template lists", [&] {
         // The new template file reaches the list only through RefreshTemplates; the list then
         // shows both files in sorted order.
         WriteTemplate(TemplateKind::kIndex, "j.html");
         Session().RefreshTemplates();
       },
       [&] { return Rows(List(TemplateKind::kIndex)) == QStringList{"i.html", "j.html"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.act();
    EXPECT_TRUE(c.shown());
  }
  // After all the changes the caption is marked; Session().New() must then reset both the settings
  // shown and the caption.
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption + "*");
  Session().New();
  EXPECT_EQ(Find<QLineEdit>("txtHomePage")->text(), "http://");
  EXPECT_EQ(window.windowTitle(), kNewProjectCaption);
}

// What the user does in the window lands in the session, and nothing the
// window does later reads a setting back out of a control.
TEST_F(MainWindowViewTest, EditsThroughTheWindowChangeTheSession) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  dir_.Write("Output/index.htm", "<p>site</p>");
  Open();
  // Row 1 of the sorted article list is b.html, so the session's articleTemplate becomes 1.
  ClickRow(List(TemplateKind::kArticle), 1);
  Action("mnuAlphabetize")->trigger();
  // Choosing Single Spaced also clears No Spaces, which is why the expected settings set noSpaces
  // to false.
  Action("mnuSingleSpaced")->trigger();
  QLineEdit* extension = Find<ComboBox>("cmbExtension")->lineEdit();
  // Selecting the whole text first makes the typed "htm" replace "html" instead of adding to it.
  extension->selectAll();
  QTest::keyClicks(extension, "htm");
  QTest::keyClicks(Find<QLineEdit>("txtHomePage"), "example.org");
  // The colour answer is queued before the click so the dialog the colour button opens returns
  // 65280 without waiting for a user.
  ws_.AnswerColor(65280);
  Find<ColorButton>("cbColor")->click();

  ProjectSettings expected = NewProject(2, 0, 0);
  expected.articleTemplate = 1;
  expected.alphabetize = 1;
  expected.singleSpaced = true;
  expected.noSpaces = false;
  expected.fileExtension = "htm";
  expected.homePageUrl = "http://example.org";
  expected.backgroundColor = 65280;
  // All edits are compared at once against a whole ProjectSettings, so any other setting changed
  // by these edits also fails the test.
  EXPECT_EQ(Session().settings(), expected);
  EXPECT_TRUE(Session().changed());

  // The folder label is only a view: what it holds is not what is used.
  Find<QLabel>("lblOutput")->setText("/nowhere");
  // View Site opens Output/index.htm from the session's output folder even though the label now
  // reads "/nowhere".
  Action("mnuViewSite")->trigger();
  EXPECT_EQ(ws_.openedPages, QStringList{QString::fromStdString(dir_ / "Output/index.htm")});
}
}  // namespace
}  // namespace bm
