// Both windows on the desktop: they open wholly on their screen, the main
// window grows with its lists, and both keep their size and place. These
// tests run once as they are and once more at QT_SCALE_FACTOR=2 on a
// screen 900 pixels high (see src/ui/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "template_windows/template_editor.h"
#include "tests/main_window_fixture.h"
#include "ui/main_window.h"
#include "window_services/window_placement.h"

namespace bm {
namespace {

class WindowFitTest : public testing::MainWindowTest {
 protected:
  static QRect Available(const QWidget* window) { return window->screen()->availableGeometry(); }
  static void ExpectWhollyOnScreen(const QWidget* window) {
    EXPECT_TRUE(Available(window).contains(window->frameGeometry()))
        << window->objectName().toStdString() << " "
        << ::testing::PrintToString(window->frameGeometry()) << " on "
        << ::testing::PrintToString(Available(window));
  }
};

// At twice the scale, a 1440 x 900 screen is 720 x 450 to the windows.
TEST_F(WindowFitTest, TheScreenIsTheOneAsked) {
  if (qgetenv("QT_SCALE_FACTOR") != "2") GTEST_SKIP() << "run at QT_SCALE_FACTOR=2 only";
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 720, 450));
}

TEST_F(WindowFitTest, BothWindowsOpenWhollyOnTheirScreen) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  MainWindow& window = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ExpectWhollyOnScreen(&window);
  // The window's own edges and its menu are on the screen; what does not
  // fit scrolls.
  EXPECT_GE(window.menuBar()->mapToGlobal(QPoint(0, 0)).y(), Available(&window).top());

  Button("cmdEditArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  ExpectWhollyOnScreen(editor);
}

// Room the window is given goes to the template lists and the texts; the
// buttons keep to the right and bottom edges.
TEST_F(WindowFitTest, TheMainWindowGrowsWithItsLists) {
  if (qgetenv("QT_SCALE_FACTOR") == "2") GTEST_SKIP() << "the screen has no room to grow";
  MainWindow& window = Open();
  const auto place = [this](const char* name) { return Find<QWidget>(name)->geometry(); };
  const QRect articles = place("lstArticles"), index = place("lstIndex");
  const QRect start = place("cmdStart"), path = place("lblOutput"), url = place("txtHomePage");
  const QRect preview = place("lblLivePreview");
  const QRect frame = place("Frame2");
  window.resize(window.width() + 100, window.height() + 60);
  QCoreApplication::sendPostedEvents();

  EXPECT_EQ(place("lstArticles").size(), articles.size() + QSize(50, 60));
  EXPECT_EQ(place("lstIndex").size(), index.size() + QSize(50, 60));
  EXPECT_EQ(place("Frame2").topLeft(), frame.topLeft() + QPoint(50, 0));
  EXPECT_EQ(place("cmdStart").topLeft(), start.topLeft() + QPoint(100, 60));
  EXPECT_EQ(place("lblLivePreview").topLeft(), preview.topLeft() + QPoint(100, 60));
  EXPECT_EQ(place("lblOutput").width(), path.width() + 100);
  EXPECT_EQ(place("txtHomePage").width(), url.width() + 100);
  EXPECT_EQ(Find<QWidget>("client")->width(), 632 + 100);
}

TEST_F(WindowFitTest, BothWindowsKeepTheirSizeAndPlace) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect main_place(area.topLeft() + QPoint(10, 12), QSize(area.width() - 40, area.height() - 30));
  const QRect editor_place(area.topLeft() + QPoint(20, 5), QSize(area.width() / 2, area.height() / 2));
  {
    MainWindow& window = Open();
    window.setGeometry(main_place);
    Button("cmdEditArticle")->click();
    TemplateEditor* editor = OnlyEditor();
    ASSERT_NE(editor, nullptr);
    editor->setGeometry(editor_place);
    editor->close();
    window.close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  MainWindow& window = Open();
  EXPECT_EQ(window.geometry(), main_place);
  Button("cmdEditArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->geometry(), editor_place);
}

// A window's frame moved, and shrunk where it is larger, into the screen.
TEST(FitWithinTest, MovesAndShrinksIntoTheScreen) {
  const QRect screen(0, 0, 720, 450);
  const struct {
    QRect frame;
    QRect fitted;
  } cases[] = {
      {{10, 10, 300, 200}, {10, 10, 300, 200}},     // already within
      {{-50, 300, 300, 200}, {0, 250, 300, 200}},   // off the left and the bottom
      {{600, -20, 300, 200}, {420, 0, 300, 200}},   // off the right and the top
      {{100, 100, 632, 984}, {88, 0, 632, 450}},    // taller than the screen
      {{0, 0, 1000, 1000}, {0, 0, 720, 450}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitWithin(c.frame, screen), c.fitted) << ::testing::PrintToString(c.frame);
}

}  // namespace
}  // namespace bm
