// The live preview of a project, without a window: it serves and watches
// the places the session names, starts again on the same port when they
// change, moves to a port asked for, and says why it cannot start.
#include "project/live_preview_control.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

#include "tests/http_test_client.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::Get;
using testing::HttpConnection;

}  // namespace

// For a start that failed where it should not have.
void PrintTo(const LivePreviewStartError& error, std::ostream* out) {
  if (error.kind == LivePreviewStartError::Kind::kPreview)
    *out << ErrorText(error.preview);
  else
    *out << "no output folder " << error.outputFolder;
}

namespace {

// A free port of 127.0.0.1, as the system picks it (free again once this
// returns).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Two sites a project can point at: "one" (in/, out/) and "two" (in2/,
// out2/), with one template of each kind.
class LivePreviewControlTest : public ::testing::Test {
 protected:
  LivePreviewControlTest() {
    dir_.Write("app/ArticleTemplates/a.html", "<p>%ARTICLETEXT%</p>");
    dir_.Write("app/IndexTemplates/i.html", "<ul>%INDEXCONTENTS%</ul>");
    dir_.Write("in/one.txt", "Article One\r\nfirst text\r\n");
    dir_.Write("in2/two.txt", "Article Two\r\nsecond text\r\n");
    dir_.MakeDir("out");
    dir_.MakeDir("out2");
    session_.RefreshTemplates();
    session_.ChooseTemplate(TemplateKind::kArticle, 0);
    session_.ChooseTemplate(TemplateKind::kIndex, 0);
    session_.SetFolder(ProjectFolder::kInput, dir_ / "in");
    session_.SetFolder(ProjectFolder::kOutput, dir_ / "out");
  }

  // A control that counts its builds, over the session as it stands.
  std::unique_ptr<LivePreviewControl> MakeControl(LivePreviewRequest request = {},
                                                  LivePreviewControl::Hooks hooks = {}) {
    hooks.built = [this](const SiteBuild& build) {
      last_error_ = build.error;
      ++builds_;
    };
    auto control = std::make_unique<LivePreviewControl>(workspace_, request, std::move(hooks));
    control->Take(session_);
    return control;
  }

  bool BuildsReach(int count) {
    return testing::WaitUntil([&] { return builds_ >= count; }, 20s, 5ms);
  }

  // The index page served on `port` ("" when nothing answers).
  static std::string Index(int port) {
    HttpConnection connection(port);
    if (!connection.Send(Get("/", port))) return "";
    return connection.Read().body;
  }

  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  testing::TempDir dir_;
  Workspace workspace_{RealFileSystem(), dir_ / "app", dir_ / "records"};
  ProjectSession session_{workspace_};
  std::atomic<int> builds_{0};
  std::string last_error_;  // of the last build, read once builds_ says it is done
};

TEST_F(LivePreviewControlTest, OtherFoldersRestartItOnTheSamePort) {
  auto control = MakeControl();
  ASSERT_EQ(control->Start(), std::nullopt);
  ASSERT_TRUE(BuildsReach(1)) << "the first build is the preview's own";
  const int port = control->port();
  ASSERT_NE(port, 0);
  EXPECT_EQ(control->address(), "http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_TRUE(Has(Index(port), "Article One"));

  // A setting that leaves the places: built again, not started again.
  session_.SetHomePage("http://example.com/");
  ASSERT_EQ(control->ProjectChanged(session_), std::nullopt);
  EXPECT_FALSE(control->restart_due());
  ASSERT_TRUE(BuildsReach(2));
  EXPECT_EQ(control->places().output, dir_ / "out");

  // Other folders: served and watched anew, where the pages were.
  session_.SetFolder(ProjectFolder::kInput, dir_ / "in2");
  session_.SetFolder(ProjectFolder::kOutput, dir_ / "out2");
  ASSERT_EQ(control->ProjectChanged(session_), std::nullopt);
  ASSERT_TRUE(control->running());
  EXPECT_EQ(control->port(), port);
  EXPECT_EQ(control->places().output, dir_ / "out2");
  EXPECT_EQ(control->places().sources[0], dir_ / "in2");
  ASSERT_TRUE(BuildsReach(3)) << "a build of the new places";
  EXPECT_TRUE(Has(Index(port), "Article Two")) << Index(port);

  dir_.Write("in2/three.txt", "Article Three\r\nthird text\r\n");
  EXPECT_TRUE(testing::WaitUntil([&] { return Has(Index(port), "Article Three"); }, 20s, 10ms))
      << "the new input folder is watched: " << Index(port);

  control->Stop();
  EXPECT_FALSE(control->running());
  EXPECT_FALSE(HttpConnection(port).connected());
}

// The command reads its project file again on the preview's own thread;
// a project that moved makes a restart due, which shows the build just
// made of the new places rather than building them again.
TEST_F(LivePreviewControlTest, PlacesTakenOnThePreviewsThreadMakeARestartDue) {
  std::atomic<bool> move{false};
  LivePreviewControl* raw = nullptr;
  LivePreviewControl::Hooks hooks;
  hooks.before_build = [&]() -> std::optional<std::string> {
    if (move.exchange(false)) {
      session_.SetFolder(ProjectFolder::kInput, dir_ / "in2");
      session_.SetFolder(ProjectFolder::kOutput, dir_ / "out2");
      raw->Take(session_);
    }
    return std::nullopt;
  };
  auto control = MakeControl({}, std::move(hooks));
  raw = control.get();
  ASSERT_EQ(control->Start(RebuildResult{}), std::nullopt);
  const int port = control->port();
  EXPECT_FALSE(control->restart_due());

  move = true;
  dir_.Write("in/one.txt", "Article One\r\nedited\r\n");
  ASSERT_TRUE(BuildsReach(1));
  ASSERT_TRUE(testing::WaitUntil([&] { return control->restart_due(); }, 20s, 5ms));
  EXPECT_EQ(control->places().output, dir_ / "out") << "served as it was until the restart";
  ASSERT_EQ(control->Restart(), std::nullopt);
  EXPECT_FALSE(control->restart_due());
  EXPECT_EQ(control->port(), port);
  EXPECT_EQ(control->places().output, dir_ / "out2");
  EXPECT_TRUE(Has(Index(port), "Article Two"));
  EXPECT_EQ(builds_, 1) << "the build of the new places is shown, not made again";
}

TEST_F(LivePreviewControlTest, APortAskedForMovesItThere) {
  auto control = MakeControl();
  ASSERT_EQ(control->Start(), std::nullopt);
  ASSERT_TRUE(BuildsReach(1));
  const int first = control->port();

  int wanted = FreePort();
  if (wanted == first) wanted = FreePort();
  ASSERT_EQ(control->SetPort(wanted), std::nullopt);
  EXPECT_EQ(control->port(), wanted);
  EXPECT_TRUE(Has(Index(wanted), "Article One"));
  EXPECT_FALSE(HttpConnection(first).connected());
  EXPECT_EQ(builds_, 1) << "the site is where it was: shown, not built again";

  // The port of a restart is the one asked for.
  session_.SetFolder(ProjectFolder::kOutput, dir_ / "out2");
  ASSERT_EQ(control->ProjectChanged(session_), std::nullopt);
  EXPECT_EQ(control->port(), wanted);
}

TEST_F(LivePreviewControlTest, SaysWhyItDidNotStart) {
  // Another program listens on the port asked for.
  const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(held, 1), 0);
  socklen_t size = sizeof address;
  ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &size);
  const int taken = ntohs(address.sin_port);

  LivePreviewRequest request;
  request.port = taken;
  auto control = MakeControl(request);
  std::optional<LivePreviewStartError> refused = control->Start();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, LivePreviewStartError::Kind::kPreview);
  EXPECT_EQ(refused->preview.kind, LivePreviewError::Kind::kPortInUse);
  EXPECT_EQ(refused->preview.port, taken);
  EXPECT_FALSE(control->running());
  ::close(held);

  // The output folder gone while it runs: it stops, and the run says why.
  ASSERT_EQ(control->Start(), std::nullopt);
  ASSERT_TRUE(BuildsReach(1));
  session_.SetFolder(ProjectFolder::kOutput, dir_ / "gone");
  refused = control->ProjectChanged(session_);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, LivePreviewStartError::Kind::kNoOutputFolder);
  EXPECT_EQ(refused->outputFolder, dir_ / "gone");
  EXPECT_EQ(refused->run.status, RunStatus::kOutputFolderMissing);
  EXPECT_FALSE(control->running());
  EXPECT_FALSE(HttpConnection(taken).connected());
}

// The site's own files, wherever they lie in the input folder, are watched:
// a stylesheet saved in a subfolder is copied by the next build, and the
// open pages hear they can take it in place; a page saved along with it
// reloads them.
TEST_F(LivePreviewControlTest, AStylesheetSavedInASubfolderIsTakenInPlace) {
  dir_.Write("in/css/theme/site.css", "body { color: black; }");
  auto control = MakeControl();
  ASSERT_EQ(control->Start(), std::nullopt);
  ASSERT_TRUE(BuildsReach(1));
  ASSERT_EQ(last_error_, "");
  const int port = control->port();
  HttpConnection events(port);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port)));
  ASSERT_NE(events.ReadUntil("event: reload"), "");
  ASSERT_NE(events.ReadUntil("\n\n"), "");

  dir_.Write("in/css/theme/site.css", "body { color: navy; }");
  ASSERT_TRUE(BuildsReach(2));
  EXPECT_NE(events.ReadUntil("event: refresh"), "");
  EXPECT_TRUE(Has(events.ReadUntil("\n\n"), "\"styles\":[\"/css/theme/site.css\"]"));
  EXPECT_EQ(dir_.Read("out/css/theme/site.css"), "body { color: navy; }");

  // The page first: should the two saves make two builds, its reload
  // still comes before anything else.
  dir_.Write("in/one.txt", "Article One\r\nchanged text\r\n");
  dir_.Write("in/css/theme/site.css", "body { color: teal; }");
  ASSERT_TRUE(BuildsReach(3));
  const std::string next = events.ReadUntil("event: reload");
  EXPECT_NE(next, "");
  EXPECT_FALSE(Has(next, "event: refresh")) << next;
}

}  // namespace
}  // namespace bm
