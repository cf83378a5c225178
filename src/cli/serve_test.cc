// The command's live preview: `--serve` serves the built site and reloads
// it on a save (and only when a page changed), `--port` is used or refused, `--watch` builds again on a
// save and when the project file changes; Ctrl+C ends each with status 0.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/build_command_fixture.h"
#include "tests/http_test_client.h"
#include "tests/spawn_command.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"


namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::Get;
using testing::HttpConnection;
using testing::TempDir;

// True once `ready` holds, checked every 10 ms for at most 20 s.
bool WaitFor(const std::function<bool()>& ready) { return testing::WaitUntil(ready, 20s, 10ms); }

// The command running in the background, its output caught in files of
// `dir`; killed at the end of the test if it is still running.
class RunningCommand {
 public:
  RunningCommand(const TempDir& dir, std::vector<std::string> args)
      : dir_(dir),
        pid_(testing::SpawnBuildCommand(dir, std::move(args), dir / "serve-out.log",
                                        dir / "serve-err.log")) {}
  ~RunningCommand() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::string out() const { return dir_.Read("serve-out.log"); }
  std::string err() const { return dir_.Read("serve-err.log"); }

  // The exit status after Ctrl+C, or -1 when it did not end by itself
  // within 20 s.
  int Interrupt() {
    ::kill(pid_, SIGINT);
    return Wait();
  }
  // The exit status, or -1 when it did not end within 20 s.
  int Wait() {
    int status = 0;
    if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  const TempDir& dir_;
  pid_t pid_ = -1;
};

class ServeTest : public testing::BuildCommandTest {
 protected:
  // An editor's save: the new text written beside the file, then renamed over it.
  void RenameSave(const std::string& relative, const std::string& bytes) {
    dir_.Write(relative + ".tmp", bytes);
    std::filesystem::rename(dir_ / (relative + ".tmp"), dir_ / relative);
  }
};

TEST_F(ServeTest, ServesTheSiteAndReloadsItOnASave) {
  RunningCommand command(dir_, {"--serve", "--app-folder", dir_ / "app", dir_ / "p.bkx"});
  static const std::regex serving("serving the site at http://127\\.0\\.0\\.1:([0-9]+)/");
  std::smatch match;
  std::string out;
  ASSERT_TRUE(WaitFor([&] { return std::regex_search(out = command.out(), match, serving); }))
      << out << command.err();
  EXPECT_EQ(out.rfind("1 article page and 1 index page created!\n", 0), 0u) << out;
  const int port = std::stoi(match[1]);

  HttpConnection page(port);
  ASSERT_TRUE(page.Send(Get("/first-page.html", port)));
  const testing::HttpResponse first = page.Read();
  EXPECT_EQ(first.status, 200);
  EXPECT_NE(first.body.find("first text"), std::string::npos) << first.body;
  EXPECT_NE(first.body.find("/__brindlemark/reload.js"), std::string::npos);

  HttpConnection events(port);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port)));
  ASSERT_NE(events.ReadUntil("event: reload"), "");
  ASSERT_NE(events.ReadUntil("\n\n"), "");

  RenameSave("in/one.txt", "First Page\r\nsecond text");
  EXPECT_NE(events.ReadUntil("event: reload"), "");
  HttpConnection again(port);
  ASSERT_TRUE(again.Send(Get("/first-page.html", port)));
  EXPECT_NE(again.Read().body.find("second text"), std::string::npos);
  EXPECT_NE(command.out().find("rebuilt: 1 article page and"), std::string::npos) << command.out();

  // Saved again with the same text: built again (by the record, that one
  // article), no page changed, so the open page is not reloaded.
  ASSERT_NE(events.ReadUntil("\n\n"), "");
  RenameSave("in/one.txt", "First Page\r\nsecond text");
  EXPECT_TRUE(WaitFor([&] {
    return command.out().find("rebuilt, no page changed") != std::string::npos;
  })) << command.out();
  std::string after;  // what comes in the next 300 ms (a chunk's end, nothing more)
  for (const auto until = std::chrono::steady_clock::now() + 300ms;
       std::chrono::steady_clock::now() < until;)
    if (events.Readable(50ms)) after += events.ReadUntil("\n");
  EXPECT_EQ(after.find("event: reload"), std::string::npos) << after;

  EXPECT_EQ(command.Interrupt(), 0) << command.err();
  EXPECT_FALSE(HttpConnection(port).connected()) << "the server stopped";
}

// Ctrl+C ends the preview at once, whatever it is doing: a page listening
// for reloads, a browser's idle connection, a save just seen (its quiet
// time, or its build, going on).
TEST_F(ServeTest, CtrlCEndsItAtOnce) {
  for (const char* mode : {"--serve", "--watch"}) {
    SCOPED_TRACE(mode);
    RunningCommand command(dir_, {mode, "--app-folder", dir_ / "app", dir_ / "p.bkx"});
    std::string out;
    ASSERT_TRUE(WaitFor([&] { return (out = command.out()).find("(Ctrl+C stops)") != std::string::npos; }))
        << out << command.err();
    std::optional<HttpConnection> events, page;
    static const std::regex serving("serving the site at http://127\\.0\\.0\\.1:([0-9]+)/");
    if (std::smatch match; std::regex_search(out, match, serving)) {
      const int port = std::stoi(match[1]);
      events.emplace(port);
      ASSERT_TRUE(events->Send(Get("/__brindlemark/events", port)));
      ASSERT_NE(events->ReadUntil("event: reload"), "");
      page.emplace(port);  // kept open after its answer, as a browser keeps it
      ASSERT_TRUE(page->Send(Get("/", port)));
      ASSERT_EQ(page->Read().status, 200);
    }
    RenameSave("in/one.txt", std::string("First Page\r\nsaved for ") + mode);

    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(command.Interrupt(), 0) << command.err();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s) << "meant to take well under 200 ms";
  }
}

TEST_F(ServeTest, AGivenPortThatIsTakenIsRefused) {
  // A listener of this test holds the port.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t size = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string port = std::to_string(ntohs(address.sin_port));

  RunningCommand command(dir_,
                         {"--serve", "--port", port, "--app-folder", dir_ / "app", dir_ / "p.bkx"});
  EXPECT_EQ(command.Wait(), 2);
  EXPECT_NE(command.err().find("brindlemark-build: port " + port + " is already in use\n"),
            std::string::npos)
      << command.err();
  // Refused before the build: nothing was written.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out")) << "the output folder was written";
  EXPECT_EQ(command.out(), "");
  ::close(holder);
}

TEST_F(ServeTest, WrongPortsAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--port", "8642"}, "--port needs --serve"},
      {{"--watch", "--port", "8642"}, "--port needs --serve"},
      {{"--serve", "--port", "0"}, "the port must be a number from 1 to 65535, not '0'"},
      {{"--serve", "--port", "65536"}, "the port must be a number from 1 to 65535, not '65536'"},
      {{"--serve", "--port=http"}, "the port must be a number from 1 to 65535, not 'http'"},
      {{"--serve", "--port", "-1"}, "the port must be a number from 1 to 65535, not '-1'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--app-folder", dir_ / "app", dir_ / "p.bkx"});
    RunningCommand command(dir_, args);
    EXPECT_EQ(command.Wait(), 2) << c.message;
    EXPECT_EQ(command.err().rfind("brindlemark-build: " + c.message + "\n", 0), 0u)
        << command.err();
  }
}

TEST_F(ServeTest, WatchBuildsAgainOnASaveAndOnAChangedProjectFile) {
  RunningCommand command(dir_, {"--watch", "--app-folder", dir_ / "app", dir_ / "p.bkx"});
  const auto has = [](const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  ASSERT_TRUE(WaitFor([&] { return has(command.out(), "watching for changes"); }))
      << command.out() << command.err();
  EXPECT_FALSE(has(command.out(), "serving"));

  RenameSave("in/one.txt", "First Page\r\nsaved text");
  EXPECT_TRUE(WaitFor([&] { return has(dir_.Read("out/first-page.html"), "saved text"); }))
      << dir_.Read("out/first-page.html");

  // The project file read again: pages named another way.
  RenameSave("p.bkx",
             ProjectFile(dir_ / "in", dir_ / "out", " 0 ", "Joined (samplekeyword.html)"));
  EXPECT_TRUE(WaitFor([&] { return dir_.Exists("out/firstpage.html"); })) << command.err();

  // A project file that does not fit is said, and the last one kept.
  RenameSave("p.bkx", "not a project\r\n");
  EXPECT_TRUE(WaitFor([&] { return has(command.err(), "p.bkx: line"); }))
      << command.err();
  RenameSave("in/one.txt", "First Page\r\nlast text");
  EXPECT_TRUE(WaitFor([&] { return has(dir_.Read("out/firstpage.html"), "last text"); }));

  EXPECT_EQ(command.Interrupt(), 0) << command.err();
}

}  // namespace
}  // namespace bm
