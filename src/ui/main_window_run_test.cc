// A run from the main window on a slow file system: the window keeps
// working while it goes on, shows its progress, and stops it on Cancel or
// on a close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <map>
#include <thread>

#include "tests/main_window_fixture.h"
#include "ui/main_window.h"

namespace bm {
namespace {

constexpr int kArticles = 40;

class FrmMainRunTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    UseMemory();
    WriteTemplate(TemplateKind::kArticle, "article.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    WriteTemplate(TemplateKind::kIndex, "index.html", "%INDEXCONTENTS%");
    for (int i = 0; i < kArticles; ++i)
      memory_.AddFile("/app/Input/a" + std::to_string(100 + i) + ".txt",
                      "Page " + std::to_string(i) + "\r\nbody");
    memory_.AddFile("/app/Output/index.html", "old index");
    // Each page takes a while to write.
    memory_.SetBeforeEach([](MemoryFileSystem::Op op, const std::string& path) {
      if (op == MemoryFileSystem::Op::kWrite && path.starts_with("/app/Output/"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
  }
  void TearDown() override {
    memory_.SetBeforeEach(nullptr);
    MainWindowTest::TearDown();
  }

  QProgressBar* Progress() const { return Find<QProgressBar>("prgRun"); }

  // Starts a run and waits until a few pages are written.
  void StartAndWaitForPages(int pages) {
    Find<QToolButton>("cmdStart")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress()->value() >= pages; }, 10000));
  }

  // Whether the controls that would change a run are enabled.
  std::map<std::string, bool> Enabled() const {
    std::map<std::string, bool> enabled;
    for (const char* name : {"cmdStart", "cmdBroweInput", "cmdBrowseOutput", "Frame5",
                             "lstArticles", "lstIndex", "cmdNewArticle", "cmdDeleteIndex", "chkAlphabeticIndex"})
      enabled[name] = Find<QWidget>(name)->isEnabled();
    for (const char* name : {"mnuNew", "mnuOpen", "mnuOutput"})
      enabled[name] = Find<QAction>(name)->isEnabled();
    return enabled;
  }

  // The pages of the output folder; each must be whole.
  int WholePages() const {
    int pages = 0;
    for (const std::string& path : memory_.Files()) {
      if (!path.starts_with("/app/Output/page-")) continue;
      const std::string number = path.substr(17, path.size() - 22);
      EXPECT_EQ(memory_.Contents(path), "<h1>Page " + number + "</h1>body\r\n") << path;
      ++pages;
    }
    return pages;
  }
};

TEST_F(FrmMainRunTest, TheWindowWorksDuringARunAndCancelStopsIt) {
  Open();
  const std::map<std::string, bool> before = Enabled();
    for (const auto& [name, on] : before) EXPECT_TRUE(on) << name;
  EXPECT_FALSE(Progress()->isVisible());
  EXPECT_FALSE(Find<QPushButton>("cmdCancel")->isVisible());

  StartAndWaitForPages(3);
  // The event loop runs: the progress bar moved while pages were written.
  EXPECT_TRUE(Progress()->isVisible());
  EXPECT_EQ(Progress()->maximum(), kArticles);
  for (const auto& [name, on] : Enabled()) EXPECT_FALSE(on) << name << " during the run";
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Find<QToolButton>("cmdExit")->isEnabled());
  EXPECT_TRUE(ws_.messages.empty());

  ws_.AnswerMessage(MessageButton::kOk);
  QPushButton* cancel = Find<QPushButton>("cmdCancel");
  ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ws_.messages.empty(); }, 10000));

  const int pages = WholePages();
  EXPECT_GE(pages, 3);
  EXPECT_LT(pages, kArticles);
  EXPECT_EQ(ws_.messages[0].text, QString("Process cancelled! %1 article pages were written; the "
                                          "index page was not updated.")
                                      .arg(pages));
  EXPECT_EQ(ws_.messages[0].title, "Cancelled!");
  EXPECT_EQ(memory_.Contents("/app/Output/index.html"), "old index");
  EXPECT_EQ(Enabled(), before);
  EXPECT_FALSE(Progress()->isVisible());
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmMainRunTest, ClosingTheWindowCancelsTheRunFirst) {
  MainWindow& window = Open();
  StartAndWaitForPages(2);
  EXPECT_TRUE(window.close());
  // The run has ended by the time the window is closed, and says nothing.
  EXPECT_LT(WholePages(), kArticles);
  const std::size_t written = memory_.Written().size();
  QTest::qWait(100);
  EXPECT_EQ(memory_.Written().size(), written);
  EXPECT_EQ(memory_.Contents("/app/Output/index.html"), "old index");
  EXPECT_TRUE(ws_.messages.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace bm
