// The Help menu: the user guide as a local page (F1) through the window
// system, and the About box.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/main_window_fixture.h"
#include "ui/main_window.h"

namespace bm {
namespace {

// Uses the shared main-window fixture; ws_ stands in for the window system and records the pages
// and messages asked of it.
class HelpMenuTest : public testing::MainWindowTest {};

TEST_F(HelpMenuTest, F1OpensTheReadmesUserGuideAsALocalPage) {
  MainWindow& window = Open();
  EXPECT_EQ(Action("mnuUserGuide")->text(), "&User Guide");
  EXPECT_EQ(Action("mnuUserGuide")->shortcut(), QKeySequence(Qt::Key_F1));
  window.activateWindow();
  // F1 is a window shortcut, so the keystroke reaches it only once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_F1);
  ASSERT_EQ(ws_.openedPages.size(), 1u);
  QFile page(ws_.openedPages[0]);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << ws_.openedPages[0].toStdString();
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains("<title>Brindlemark User Guide</title>"));
  EXPECT_TRUE(html.contains("Brindlemark User Guide"));
  EXPECT_TRUE(html.contains("Articles.")) << "the guide's first paragraph";
  // The placeholder name shows that the guide's body text survives the Markdown-to-HTML
  // conversion.
  EXPECT_TRUE(html.contains("%ARTICLETITLE%"));
  EXPECT_TRUE(html.contains("<table")) << "its tables as tables";
  // This text belongs to a later README section, so its absence shows the guide is cut at the next
  // "## " heading.
  EXPECT_FALSE(html.contains("Building a site without windows")) << "the guide alone";

  // A page that cannot be shown is said.
  ws_.FailOpenPage("no browser");
  // The answer is set up before the trigger, so the failure message that follows gets its OK.
  ws_.AnswerMessage(MessageButton::kOk);
  Action("mnuUserGuide")->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  // OpenPage's error is the whole message text, with nothing added before it.
  EXPECT_EQ(ws_.messages[0].text, "no browser");
}

TEST_F(HelpMenuTest, AboutNamesTheVersionAndWhatTheProgramDoes) {
  Open();
  const QList<QAction*> menus = window_->menuBar()->actions();
  ASSERT_FALSE(menus.isEmpty());
  // Help must be the last menu in the bar.
  EXPECT_EQ(menus.back()->objectName(), "mnuHelp") << "the last menu";
  ws_.AnswerMessage(MessageButton::kOk);
  Action("mnuAbout")->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "About Brindlemark");
  // The text opens with the name and version on a line of their own.
  EXPECT_TRUE(ws_.messages[0].text.startsWith("Brindlemark 1.2\n"));
  EXPECT_TRUE(ws_.messages[0].text.contains("static web site"));
  EXPECT_EQ(ws_.messages[0].buttons, MessageButtons::kOk);
}

}  // namespace
}  // namespace bm
