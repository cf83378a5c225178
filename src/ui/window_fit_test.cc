// Both windows on the desktop: they open wholly on their screen, the main
// window grows with its lists, and both keep their size and place. These
// tests run once as they are and once more at QT_SCALE_FACTOR=2 on a
// screen 900 pixels high (see src/ui/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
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
#include "window_services/color_button.h"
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

// A user's theme: a dark style sheet with room around the captions of
// buttons and labels, as themes give. Every caption still shows whole,
// colon and all, the first row of the options still fits its frame without
// a control running into the next, and the colour's swatch shows whole
// within the room the theme leaves it.
TEST_F(WindowFitTest, UnderAStyleSheetEveryCaptionShowsWhole) {
  constexpr int kButtonPadding = 12, kLabelPadding = 4;  // a side
  qApp->setStyleSheet(QString("QWidget { background: #202124; color: #e8eaed; }"
                              "QPushButton, QToolButton { padding: 6px %1px; }"
                              "QLabel { padding: 2px %2px; }")
                          .arg(kButtonPadding)
                          .arg(kLabelPadding));
  struct Unthemed {
    ~Unthemed() { qApp->setStyleSheet(QString()); }
  } unthemed;
  MainWindow& window = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ExpectWhollyOnScreen(&window);

  int checked = 0;
  for (QWidget* widget : Find<QWidget>("client")->findChildren<QWidget*>()) {
    QString caption;
    int room = 0;  // what the theme or the style puts beside the caption
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->objectName().startsWith("lbl")) continue;  // paths and addresses
      caption = label->text();
      room = 2 * kLabelPadding;
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      caption = box->text();
      room = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
             box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (qobject_cast<ColorButton*>(button)) continue;
      caption = button->text();
      room = 2 * kButtonPadding;
    } else {
      continue;
    }
    caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
    EXPECT_LE(widget->fontMetrics().horizontalAdvance(caption) + room, widget->width())
        << widget->objectName().toStdString() << ": " << caption.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 15);

  const QWidget* options = Find<QWidget>("Frame5");
  int previous_right = -1;
  for (const char* name : {"chkAlphabeticIndex", "Label2", "cmbExtension", "Label1", "cbColor"}) {
    const QWidget* control = Find<QWidget>(name);
    EXPECT_GT(control->x(), previous_right) << name << " runs into the control before it";
    EXPECT_TRUE(options->rect().contains(control->geometry())) << name << " is cut by its frame";
    previous_right = control->geometry().right();
  }
  auto* color = Find<ColorButton>("cbColor");
  const QRect swatch = color->swatchRect();
  EXPECT_TRUE(color->rect().adjusted(kButtonPadding, 6, -kButtonPadding, -6).contains(swatch))
      << ::testing::PrintToString(swatch) << " in " << ::testing::PrintToString(color->rect());
  EXPECT_GE(swatch.width(), 16);
  EXPECT_GE(swatch.height(), 2);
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
