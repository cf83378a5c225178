#include "live_preview/live_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/http_test_client.h"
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
    ErrorOr<std::unique_ptr<LivePreview>> started =
        LivePreview::Start(options, [this] { return Build(); }, nullptr);
    ASSERT_TRUE(started) << ErrorText(started.error());
    preview_ = std::move(started).value();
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

  // The version of the site the page was sent with (its reload script's
  // "?v="), 0 when it has none.
  std::uint64_t PageVersion() {
    const std::string page = Page();
    const std::size_t at = page.find("reload.js?v=");
    return at == std::string::npos ? 0 : std::stoull(page.substr(at + 12));
  }

  // The version the next reload event on `events` names, 0 when none came
  // (each read gives up after a few seconds).
  static std::uint64_t NextReload(HttpConnection& events) {
    if (events.ReadUntil("event: reload").empty()) return 0;
    const std::string rest = events.ReadUntil("\n\n");  // "\ndata: 17\n\n"
    const std::size_t data = rest.find("data: ");
    return data == std::string::npos ? 0 : std::stoull(rest.substr(data + 6));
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
  const std::uint64_t connected = NextReload(events);  // a stream starts with the site's version
  ASSERT_NE(connected, 0u);

  // A setting changed in the window that makes the same pages, twice: the
  // preview's thread tells the first build's outcome before it starts the
  // second, so once the second has begun the first had its say.
  for (int round = 0; round < 2; ++round) {
    const int before = builds_;
    preview_->RebuildSoon();
    ASSERT_TRUE(testing::WaitUntil([&] { return builds_ > before; }, 5s, 2ms));
  }

  // A build the window ran itself that changed pages is told the same way:
  // the open page hears of it, and of nothing before it.
  preview_->Report({true, ""});
  const std::uint64_t now = PageVersion();
  std::vector<std::uint64_t> reloads;
  while (reloads.empty() || (reloads.back() != 0 && reloads.back() < now))
    reloads.push_back(NextReload(events));
  EXPECT_EQ(reloads, std::vector<std::uint64_t>{connected + 1})
      << "the site is at version " << now << " since " << connected;
}

}  // namespace
}  // namespace bm
