#include "live_preview/live_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "live_preview/http_test_client.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::Get;
using testing::HttpConnection;
using testing::TempDir;

// A stand-in for the site's build: the page shows the article's text, and a
// template that holds "BROKEN" makes the build fail.
class LivePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("in/article.txt", "First text");
    dir_.Write("templates/page.html", "<html><body><p>%TEXT%</p></body></html>");
    Build();  // the first build, before the preview starts
    LivePreviewOptions options;
    options.server.folder = dir_ / "in/out";
    options.server.port = 0;
    options.watch.folders = {dir_ / "in", dir_ / "templates"};
    options.watch.ignored = {dir_ / "in/out"};
    options.watch.quiet_time = 50ms;
    std::string error;
    preview_ = LivePreview::Start(
        options, [this] { return Build(); }, nullptr, &error);
    ASSERT_TRUE(preview_) << error;
    port_ = preview_->server()->port();
  }

  RebuildResult Build() {
    ++builds_;
    const std::string text = dir_.Read("in/article.txt");
    std::string page = dir_.Read("templates/page.html");
    if (page.find("BROKEN") != std::string::npos)
      return {false, "article.html: the template is broken"};
    page.replace(page.find("%TEXT%"), 6, text);
    if (dir_.Read("in/out/index.html") == page) return {false, ""};
    dir_.Write("in/out/index.html", page);
    return {true, ""};
  }

  std::string Page() {
    HttpConnection connection(port_);
    connection.Send(Get("/", port_));
    return connection.Read().body;
  }

  TempDir dir_;
  std::atomic<int> builds_{0};
  std::unique_ptr<LivePreview> preview_;
  int port_ = 0;
};

TEST_F(LivePreviewTest, ASaveRebuildsAndReloadsAFailureShowsAndMends) {
  EXPECT_EQ(preview_->address(), "http://127.0.0.1:" + std::to_string(port_) + "/");
  EXPECT_NE(Page().find("First text"), std::string::npos);
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  ASSERT_NE(events.ReadUntil("event: reload"), "");
  ASSERT_NE(events.ReadUntil("\n\n"), "");

  // An editor's save: a temporary file renamed over the article.
  dir_.Write("in/article.txt.tmp", "Second text");
  std::filesystem::rename(dir_ / "in/article.txt.tmp", dir_ / "in/article.txt");
  EXPECT_NE(events.ReadUntil("event: reload"), "");
  EXPECT_NE(Page().find("Second text"), std::string::npos);

  dir_.Write("templates/page.html", "BROKEN");
  EXPECT_NE(events.ReadUntil("event: reload"), "");
  const std::string error_page = Page();
  EXPECT_NE(error_page.find("article.html: the template is broken"), std::string::npos)
      << error_page;

  dir_.Write("templates/page.html", "<body><em>%TEXT%</em></body>");
  EXPECT_NE(events.ReadUntil("event: reload"), "");
  EXPECT_NE(Page().find("<em>Second text</em>"), std::string::npos);
}

TEST_F(LivePreviewTest, ARebuildThatChangedNoPageSendsNoReload) {
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  ASSERT_NE(events.ReadUntil("event: reload"), "");
  ASSERT_NE(events.ReadUntil("\n\n"), "");
  events.buffer().clear();

  const int before = builds_;
  preview_->RebuildSoon();  // a setting changed in the window that makes the same pages
  testing::WaitUntil([&] { return builds_ != before; }, 5s, 2ms);
  EXPECT_EQ(builds_, before + 1);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events.buffer().find("event: reload"), std::string::npos);

  // A build the window ran itself is told the same way.
  preview_->Report({true, ""});
  EXPECT_NE(events.ReadUntil("event: reload"), "");
}

}  // namespace
}  // namespace bm
