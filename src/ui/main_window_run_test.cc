// A run from the main window: what it writes and the message that tells
// the outcome; and on a slow file system, the window that keeps working
// while it goes on, shows its progress, and stops it on Cancel or on a
// close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "tests/main_window_fixture.h"
#include "tests/project_window_fixture.h"
#include "tests/wait_until.h"
#include "ui/main_window.h"
#include "window_services/controls.h"

namespace bm {
namespace {

class RunOutcomeTest : public testing::MainWindowTest {
 protected:
  // Presses Create, answers the message the run ends with and waits for it:
  // the run goes on its own thread, its message comes when it ends.
  bool RunToTheEnd() {
    const std::size_t told = ws_.messages.size();
    ws_.AnswerMessage(MessageButton::kOk);
    Find<QToolButton>("cmdStart")->click();
    return WaitHandlingEvents([&] { return ws_.messages.size() > told; });
  }
};

TEST_F(RunOutcomeTest, RunFromTheWindowWritesThePagesAndShowsTheOutcome) {
  WriteTemplate(TemplateKind::kArticle, "article.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
  WriteTemplate(TemplateKind::kIndex, "index.html", "<ul>%INDEXCONTENTS%</ul>");
  dir_.Write("Input/first.txt", "First Post\r\nHello.\r\n");
  dir_.Write("Input/second.txt", "Second Post\r\nWorld.\r\n");
  Open();

  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(ws_.messages[0].text, "2 article pages and 1 index page created!");
  EXPECT_EQ(ws_.messages[0].title, "Complete!");
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
  EXPECT_EQ(ws_.messages[0].buttons, MessageButtons::kOk);
  // Nothing was skipped; a new project has Feed and Sitemap on, and without
  // an absolute home page URL the run says once why there is no feed.
  EXPECT_EQ(ws_.messages[0].details, "2 article pages written, 0 already up to date.\n" +
                                         QString::fromStdString(dir_ / "Output/feed.xml") +
                                         ": was not written, nor the sitemap: the home page "
                                         "URL \"http://\" is no absolute http:// or https:// "
                                         "address, which a feed needs\n");
  EXPECT_EQ(dir_.Read("Output/first-post.html"), "<h1>First Post</h1>Hello.\r\n");
  EXPECT_TRUE(dir_.Exists("Output/second-post.html"));
  EXPECT_TRUE(dir_.Exists("Output/index.html"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Session().changed());  // a run changes no setting

  // With no article template selected the run refuses and writes nothing.
  std::filesystem::remove_all(dir_ / "Output");
  dir_.MakeDir("Output");
  List(TemplateKind::kArticle)->setSelectedPosition(-1);
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(ws_.messages[1].icon, MessageIcon::kCritical);
  EXPECT_EQ(ws_.messages[1].buttons, MessageButtons::kOk);
  EXPECT_FALSE(dir_.Exists("Output/index.html"));
}

// The completion message stays as it is; what the run passed over is in
// the box's details.
TEST_F(RunOutcomeTest, SkippedFilesAreTheMessagesDetails) {
  WriteTemplate(TemplateKind::kArticle, "article.html", "%ARTICLETITLE%");
  WriteTemplate(TemplateKind::kIndex, "index.html", "%INDEXCONTENTS%");
  dir_.Write("Input/good.txt", "Good\nbody\n");
  dir_.Write("Input/short.txt", "Only a title\n");
  Open();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(ws_.messages[0].text, "1 article page and 1 index page created!");
  EXPECT_TRUE(ws_.messages[0].details.startsWith(
      "1 article page written, 0 already up to date.\n" +
      QString::fromStdString(dir_ / "Input/short.txt") +
      ": holds one line only, so it is no article\n"))
      << ws_.messages[0].details.toStdString();
}

// A run clears away the temporary files a stopped run left in the output
// folder, and nothing of the user's that is merely named alike.
TEST_F(RunOutcomeTest, ARunClearsAwayOnlyItsOwnTemporaryFiles) {
  WriteTemplate(TemplateKind::kArticle, "article.html", "%ARTICLETITLE%");
  WriteTemplate(TemplateKind::kIndex, "index.html", "%INDEXCONTENTS%");
  dir_.Write("Input/a.txt", "A\r\nbody\r\n");
  dir_.Write("Output/.brindlemark-77.tmp", "half a page");
  dir_.Write("Output/.brindlemark-notes.tmp", "the user's notes");
  Open();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_FALSE(dir_.Exists("Output/.brindlemark-77.tmp"));
  EXPECT_EQ(dir_.Read("Output/.brindlemark-notes.tmp"), "the user's notes");
}

class SiteViewTest : public testing::ProjectFileWindowTest {};

TEST_F(SiteViewTest, ViewSiteOpensTheIndexPageOnceThereIsOne) {
  QAction* view = Find<QAction>("mnuViewSite");
  EXPECT_FALSE(view->isEnabled()) << "no index page yet";
  dir_.Write("Input/a.txt", "A\r\nb");
  ws_.AnswerMessage(MessageButton::kOk);
  QTest::mouseClick(Find<QWidget>("cmdStart"), Qt::LeftButton);
  // The run goes on its own thread; View Site follows its end.
  ASSERT_TRUE(WaitHandlingEvents([&] { return ws_.messages.size() == 1; }));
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

constexpr int kArticles = 40;

// Lets the run's pages into the output folder only as a test allows, so the
// run is still going whenever the test acts on it. A page waits at most ten
// seconds: after that the gate stays open, so that a run a test failed to
// let through still ends.
class PageGate {
 public:
  // Lets `count` more pages through.
  void Allow(int count) {
    std::lock_guard lock(mutex_);
    allowed_ += count;
  }
  // Lets through the pages that wait now, and no more.
  void AllowWaiting() {
    std::lock_guard lock(mutex_);
    allowed_ = std::max(allowed_, waiting_);
  }
  // Lets every page through from now on.
  void Open() { Allow(1 << 20); }
  int waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  // Called before each page is written; returns once it is let through.
  void Pass() {
    {
      std::lock_guard lock(mutex_);
      ++waiting_;
    }
    const bool let_through = testing::WaitUntil(
        [&] {
          std::lock_guard lock(mutex_);
          if (allowed_ == 0) return false;
          --allowed_;
          return true;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10));
    std::lock_guard lock(mutex_);
    --waiting_;
    if (!let_through) allowed_ = 1 << 20;
  }

 private:
  mutable std::mutex mutex_;
  int allowed_ = 0;
  int waiting_ = 0;
};

class SlowRunTest : public testing::MainWindowTest {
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
    memory_.SetBeforeEach([this](MemoryFileSystem::Op op, const std::string& path) {
      if (op == MemoryFileSystem::Op::kWrite && path.starts_with("/app/Output/")) gate_.Pass();
    });
  }
  void TearDown() override {
    gate_.Open();
    MainWindowTest::TearDown();
    memory_.SetBeforeEach(nullptr);
  }

  QProgressBar* Progress() const { return Find<QProgressBar>("prgRun"); }

  // Starts a run, lets `pages` pages through and waits until the window
  // shows them written and the next page waits at the gate.
  void StartAndWaitForPages(int pages) {
    gate_.Allow(pages);
    Find<QToolButton>("cmdStart")->click();
    ASSERT_TRUE(WaitHandlingEvents(
        [&] { return Progress()->value() >= pages && gate_.waiting() > 0; }));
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

  PageGate gate_;
};

TEST_F(SlowRunTest, TheWindowWorksDuringARunAndCancelStopsIt) {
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
  // Asked to stop, the run ends its pages in progress and starts no more.
  gate_.Open();
  ASSERT_TRUE(WaitHandlingEvents([&] { return !ws_.messages.empty(); }));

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

TEST_F(SlowRunTest, ClosingTheWindowCancelsTheRunFirst) {
  MainWindow& window = Open();
  StartAndWaitForPages(2);
  // The page in progress may end; no more are let through. The run sees
  // that at its next look at the gate (one each 10 ms), by when the close
  // has cancelled it.
  gate_.AllowWaiting();
  EXPECT_TRUE(window.close());
  // The run has ended by the time the window is closed: nothing waits at
  // the gate, the output folder is let go; and it says nothing, even once
  // the events it may have left are handled.
  EXPECT_EQ(gate_.waiting(), 0);
  EXPECT_TRUE(memory_.HeldFolders().empty());
  EXPECT_LT(WholePages(), kArticles);
  const std::size_t written = memory_.Written().size();
  QCoreApplication::processEvents();
  EXPECT_EQ(memory_.Written().size(), written);
  EXPECT_EQ(memory_.Contents("/app/Output/index.html"), "old index");
  EXPECT_TRUE(ws_.messages.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace bm
