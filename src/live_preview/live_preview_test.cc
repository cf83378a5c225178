#include "live_preview/live_preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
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

// A stand-in for the site's build: the page shows the article's text, a
// template that holds "BROKEN" makes the build fail, and the stylesheet in
// the input folder's "css" is copied to the site.
class LivePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("in/article.txt", "First text");
    dir_.Write("templates/page.html", "<html><body><p>%TEXT%</p></body></html>");
    Build();  // the first build, before the preview starts
    LivePreviewOptions options;
    options.server.folder = dir_ / "in/out";
    options.server.port = 0;
    options.watch.folderTrees = {dir_ / "in"};
    options.watch.folders = {dir_ / "templates"};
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
      return {false, "article.html: the template is broken", {}};
    RebuildResult result;
    const std::string style = dir_.Read("in/css/site.css");
    if (style != "<missing>" && dir_.Read("in/out/css/site.css") != style) {
      dir_.Write("in/out/css/site.css", style);
      result.copiedNames.push_back("css/site.css");
    }
    page.replace(page.find("%TEXT%"), 6, text);
    if (dir_.Read("in/out/index.html") != page) {
      dir_.Write("in/out/index.html", page);
      result.pagesChanged = true;
    }
    return result;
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

  // The next event on `events` ("reload" or "refresh") and its data; empty
  // when none came.
  using Event = std::pair<std::string, std::string>;
  static Event NextEvent(HttpConnection& events) {
    for (;;) {
      const std::string event = events.ReadUntil("\n\n");
      if (event.empty()) return {};
      const std::size_t name = event.find("event: ");
      const std::size_t data = event.find("data: ");
      if (name == std::string::npos || data == std::string::npos) continue;  // a heartbeat
      const std::size_t name_end = event.find('\n', name);
      const std::size_t data_end = event.find('\n', data);
      return {event.substr(name + 7, name_end - name - 7), event.substr(data + 6, data_end - data - 6)};
    }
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
  preview_->Report({true, "", {}});
  const std::uint64_t now = PageVersion();
  std::vector<std::uint64_t> reloads;
  while (reloads.empty() || (reloads.back() != 0 && reloads.back() < now))
    reloads.push_back(NextReload(events));
  EXPECT_EQ(reloads, std::vector<std::uint64_t>{connected + 1})
      << "the site is at version " << now << " since " << connected;
}

TEST_F(LivePreviewTest, AStylesheetSavedInASubfolderIsTakenInPlace) {
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  const std::uint64_t connected = NextReload(events);
  ASSERT_NE(connected, 0u);

  // The folder is made after the preview started, and the file saved in it:
  // the build copies it and changes no page.
  dir_.Write("in/css/site.css", "body { background: navy; }");
  const std::string to = std::to_string(connected + 1);
  const Event refresh = {"refresh", "{\"from\":\"" + std::to_string(connected) +
                                         "\",\"to\":\"" + to +
                                         "\",\"styles\":[\"/css/site.css\"],\"images\":[]}"};
  EXPECT_EQ(NextEvent(events), refresh);
  // A page asked for now is sent as of the new version.
  EXPECT_EQ(PageVersion(), connected + 1);

  // Along with a page: a reload.
  dir_.Write("in/css/site.css", "body { background: teal; }");
  dir_.Write("in/article.txt", "Text and style");
  const Event reload = {"reload", std::to_string(connected + 2)};
  EXPECT_EQ(NextEvent(events), reload);
}

TEST_F(LivePreviewTest, ReportsChooseBetweenRefreshReloadAndTheErrorPage) {
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  std::uint64_t version = NextReload(events);
  ASSERT_NE(version, 0u);
  // The next event, which must be of `kind`; the site's version moves on.
  auto next = [&](const char* kind) {
    const auto [event, data] = NextEvent(events);
    EXPECT_EQ(event, kind) << data;
    ++version;
    return data;
  };

  preview_->Report({false, "", {"img/a.png", "css/site.css"}});
  std::string data = next("refresh");
  EXPECT_EQ(data, "{\"from\":\"" + std::to_string(version - 1) + "\",\"to\":\"" +
                      std::to_string(version) +
                      "\",\"styles\":[\"/css/site.css\"],\"images\":[\"/img/a.png\"]}");
  preview_->Report({false, "", {"js/app.js"}});
  data = next("reload");
  EXPECT_EQ(data, std::to_string(version));

  // The error page cannot take a stylesheet in place: it reloads, and the
  // site shows again.
  preview_->Report({false, "article.html: the template is broken", {}});
  data = next("reload");
  EXPECT_EQ(data, std::to_string(version));
  preview_->Report({false, "", {"css/site.css"}});
  data = next("reload");
  EXPECT_EQ(data, std::to_string(version));
  EXPECT_FALSE(preview_->server()->showing_error());
  EXPECT_EQ(Page().find("could not be built"), std::string::npos);
}

}  // namespace
}  // namespace bm
