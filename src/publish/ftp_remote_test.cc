// Publishing over FTP and FTPS, against a real FTP server (pyftpdlib, run by
// tests/ftp/ftp_server.py on a free loopback port): what a publish leaves
// there, each refusal named as what it is, certificates that are not
// trusted refused, and a publish whose connection is cut anywhere ending
// equal when run again. MLSD lines are read by our own code, so they are
// checked here too.
#include "publish/ftp_remote.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "publish/open_remote.h"
#include "publish/publisher.h"
#include "tests/ftp_server.h"
#include "tests/session_keyring.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "tests/wait_until.h"
#include "workspace/keyring.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using Files = std::map<std::string, std::string>;
namespace stdfs = std::filesystem;

using testing::FtpServer;
using testing::HasPyftpdlib;
// The password the servers accept for their users. The refusal checks below also make sure that no
// error reason ever repeats it.
constexpr const char* kPassword = testing::kFtpPassword;
// The interpreter and script are used directly only once below: to make a second certificate
// without starting a server.
constexpr const char* kPython = testing::kFtpPython;
const std::string& kServerScript = testing::kFtpServerScript;

// ---------------------------------------------------------------------------
// MLSD lines

TEST(MlsdLineTest, ReadsTheLinesServersWriteAndRefusesTheRest) {
  // Each case pairs a raw MLSD line with the entry ParseMlsdLine must give, or with nullopt when
  // the line must be refused.
  struct Case {
    const char* line;
    std::optional<MlsdEntry> entry;
  };
  // Covered here: fact names in any case and any order, a name that holds spaces, ';' and '=', and
  // a size near the 64-bit limit. Also covered: a modify time with a fraction, which is dropped,
  // and a link whose type gives kOther while its size is still read. Then every way a fact's
  // value, a repeated or nameless fact, or the name itself can make a line unreadable.
  const Case cases[] = {
      {"type=file;size=156;perm=r;modify=20071029155301;unique=8012; music.mp3",
       MlsdEntry{"music.mp3", MlsdKind::kFile, 156, 1193673181}},
      {"Type=DIR;Modify=20000101000000; ebooks", MlsdEntry{"ebooks", MlsdKind::kFolder, 0, 946684800}},
      // The name is all after the one space: spaces, ";" and "=" in it too.
      {"type=file;size=1; a b;c=d.html", MlsdEntry{"a b;c=d.html", MlsdKind::kFile, 1, 0}},
      {"type=file;  leading", MlsdEntry{" leading", MlsdKind::kFile, 0, 0}},
      {"modify=20240229235959.123;type=file; leap", MlsdEntry{"leap", MlsdKind::kFile, 0, 1709251199}},
      {"type=OS.unix=slink:/etc;size=4; link", MlsdEntry{"link", MlsdKind::kOther, 4, 0}},
      {" no-facts", MlsdEntry{"no-facts", MlsdKind::kOther, 0, 0}},
      {"type=file;size=18446744073709551; big", MlsdEntry{"big", MlsdKind::kFile, 18446744073709551u, 0}},
      {"type=cdir;modify=20071029155301; .", std::nullopt},
      {"type=pdir; ..", std::nullopt},
      {"type=file;size=1; a/b", std::nullopt},
      {"type=file;size=1; ", std::nullopt},
      {"type=file;size=1;", std::nullopt},                       // no name
      {"type=file;size=1 x", std::nullopt},                      // a fact without its ";"
      {"type=file;size=12a; x", std::nullopt},
      {"type=file;size=; x", std::nullopt},
      {"type=file;size=99999999999999999999; x", std::nullopt},  // past 64 bits
      {"type=file;modify=20230229000000; x", std::nullopt},      // no 29 February that year
      {"type=file;modify=2023010100000; x", std::nullopt},
      {"type=file;modify=20231301000000; x", std::nullopt},
      {"type=file;modify=20230101240000; x", std::nullopt},
      {"type=file;modify=20230101000000.; x", std::nullopt},
      {"type=file;type=dir; x", std::nullopt},
      {"=file; x", std::nullopt},
      {"", std::nullopt},
  };
  // SCOPED_TRACE adds the line to any failing expectation, so a failure names its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<MlsdEntry> entry = ParseMlsdLine(c.line);
    // ASSERT rather than EXPECT: the field checks below dereference both optionals, which would be
    // wrong if only one held a value.
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->name, c.entry->name);
    EXPECT_EQ(entry->kind, c.entry->kind);
    EXPECT_EQ(entry->size, c.entry->size);
    EXPECT_EQ(entry->time, c.entry->time);
  }

  // Both line endings appear. The unreadable middle line is dropped. The last line, which has no
  // ending, is still read, so three entries remain.
  const std::vector<MlsdEntry> listing =
      ParseMlsdListing("type=dir; img\r\nnot a line\ntype=file;size=2; a.html\r\ntype=file; last");
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].name, "img");
  EXPECT_EQ(listing[1].name, "a.html");
  EXPECT_EQ(listing[1].size, 2u);
  EXPECT_EQ(listing[2].name, "last");
}

// ---------------------------------------------------------------------------
// The server, and a way to cut its connection

std::string ReadWhole(const std::string& path) { return testing::ReadWholeFile(path); }

// Parent folders are made first, so a file can be put straight into a folder deep in the server's
// tree. Binary mode keeps bytes such as "\r\n" exactly as given.
void WriteWhole(const std::string& path, std::string_view bytes) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Passes a loopback connection's bytes on to the server's port, one
// connection after another, and cuts the line once `budget` bytes (both
// ways together) have gone through: the connection in progress is closed
// at that byte, and every later one as soon as it comes, as when the
// network goes down. The FTP data connections go straight to the server.
class CuttingProxy {
 public:
  // Binding port 0 on loopback lets the system pick a free port, which getsockname reads back. The
  // thread starts last, so port() is already valid when the constructor returns. A negative budget
  // never cuts, which is how a whole publish is measured.
  CuttingProxy(int server_port, std::int64_t budget) : server_port_(server_port), budget_(budget) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // stop_ is set before join, so Run and Forward leave their loops within one 20 ms poll timeout.
  // The listener is closed only after the thread that polls it has ended.
  ~CuttingProxy() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  bool cut() const { return cut_; }
  // Counts bytes forwarded in both directions, so a run with budget -1 measures a whole control
  // conversation.
  std::int64_t passed() const { return passed_; }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Clients are served one at a time, each until it ends. After the cut, each new client is
  // accepted and closed at once, so reconnect attempts fail as they would on a dead network. The
  // 20 ms poll timeout lets a stop request be seen.
  void Run() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      if (!cut_) Forward(client);
      ::close(client);
    }
  }

  // Opens a fresh connection to the server for this client. If it cannot connect, it returns and
  // Run closes the client. Otherwise it relays both ways until a side closes, the budget runs out,
  // or the proxy stops.
  void Forward(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(server_port_);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(server);
      return;
    }
    // Each piece goes on at once, as it came.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // One recv of up to 16 KiB is relayed at a time, so a cut can fall inside any chunk.
    char buffer[16384];
    while (!stop_ && !cut_) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(ends, 2, 20) <= 0) continue;
      bool closed = false;
      // The loop also stops within a pass once the cut happens, so the other end is not read after
      // the budget is spent.
      for (int i = 0; i < 2 && !closed && !cut_; ++i) {
        // POLLHUP and POLLERR are handled too, so a closed end shows up as recv returning zero or
        // less and ends the relay.
        if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
          closed = true;
          break;
        }
        std::int64_t count = got;
        // Example: with budget 100, 90 already passed and 25 just read, only 10 bytes go on and
        // cut_ is set, so exactly 100 bytes pass in all. Reaching the budget exactly also cuts.
        if (budget_ >= 0 && passed_ + count >= budget_) {
          count = budget_ - passed_;
          cut_ = true;
        }
        const int to = i == 0 ? server : client;
        // send may take fewer bytes than asked, so this loops until all count bytes are out or the
        // peer fails. MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
        for (std::int64_t sent = 0; sent < count;) {
          const ssize_t n = ::send(to, buffer + sent, static_cast<std::size_t>(count - sent), MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += n;
        }
        // Counts the bytes meant to go on, even when send stopped early.
        passed_ += count;
      }
      // One side closed, so both are dropped: Forward closes the server end and Run closes the
      // client.
      if (closed) break;
    }
    ::close(server);
  }

  const int server_port_;
  const std::int64_t budget_;
  int listener_ = -1;
  int port_ = 0;
  // These are atomic because the test thread reads cut() and passed(), and the destructor writes
  // stop_, while the proxy thread runs.
  std::atomic<bool> stop_ = false, cut_ = false;
  std::atomic<std::int64_t> passed_ = 0;
  std::thread thread_;
};

// The files under `folder` on the disk, by their names under it.
Files FilesUnder(const std::string& folder) {
  // A folder that does not exist gives an empty map, so a site never published compares as empty.
  Files files;
  if (!stdfs::exists(folder)) return files;
  // Only regular files are kept, so empty folders left behind do not count. Keys are relative
  // paths with '/' separators, e.g. folder/img/x.png becomes img/x.png.
  for (const auto& entry : stdfs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[stdfs::relative(entry.path(), folder).generic_string()] =
          ReadWhole(entry.path().string());
  return files;
}

// Sets an environment variable for a test's length (unset for nullptr).
class ScopedVariable {
 public:
  // The old value is kept so the destructor can put it back; name must outlive the object, and
  // callers pass string literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // An empty old_ means the variable was unset before, so it is unset again.
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// How a test logs in.
struct Login {
  std::string user = "web";
  // By default the right password is given whenever one is asked for.
  std::optional<std::string> password = kPassword;  // asked when a login is refused
  std::optional<std::string> stored = std::nullopt;  // as the keyring gives it
  // Empty means Connect points the remote at a netrc path the test never writes.
  std::string netrcFile = {};
  std::string host = "127.0.0.1";
  // 0 means the server's own port; a proxy's port or a closed port can be given instead.
  int port = 0;  // 0: the server's
  std::string path = "/site";
};

// ---------------------------------------------------------------------------
// Against the server, over FTP and over FTPS

class FtpRemoteTest : public ::testing::TestWithParam<bool> {
 protected:
  // The test is skipped when the Python server cannot run. Otherwise a server starts, with TLS if
  // the parameter asks for it, and the in-memory site gets six files.
  void SetUp() override {
    if (!HasPyftpdlib())
      GTEST_SKIP() << "python3-pyftpdlib or python3-openssl is not installed (make test installs them)";
    server_ = std::make_unique<FtpServer>(dir_, tls());
    ASSERT_NE(server_->port(), 0) << server_->Log();
    site_folder_ = server_->home() + "/site";
    fs_.AddFile("/site/index.html", "<a href=a.html>a</a>");
    // This page and the picture's name hold a space, ';', '%' and '#', so names must reach the
    // server as they are written.
    fs_.AddFile("/site/a.html", "<img src='img/a b;c%20#1.png'>");
    fs_.AddFile("/site/b.html", "page b");
    fs_.AddFile("/site/feed.xml", "<feed/>");
    // The length 8 is given explicitly because the bytes contain a NUL, which would otherwise end
    // the string early; the CR LF bytes also check that no line-ending translation happens.
    fs_.AddFile("/site/img/a b;c%20#1.png", std::string("PNG\0\r\n\x1a\n", 8));
    fs_.AddFile("/site/css/site.css", "body{}");
  }

  // true means FTPS, false means plain FTP.
  bool tls() const { return GetParam(); }

  // The asked-for password callback counts each call in passwords_asked_. storedPassword is set
  // only when the login has one.
  std::unique_ptr<FtpRemote> Connect(const Login& login = {}) {
    Destination destination{tls() ? DestinationKind::kFtps : DestinationKind::kFtp, login.user,
                            login.host, login.port ? login.port : server_->port(), login.path};
    FtpOptions options;
    options.password = [this, password = login.password](const Destination&) {
      ++passwords_asked_;
      return password;
    };
    if (login.stored)
      options.storedPassword = [password = login.stored](const Destination&) { return password; };
    // Without a netrc file given, the remote gets a path in the temporary folder, so the user's
    // own ~/.netrc is never read.
    options.netrcFile = login.netrcFile.empty() ? dir_ / "no-netrc" : login.netrcFile;
    return std::make_unique<FtpRemote>(destination, options);
  }

  PublishOutcome Publish(Remote& remote) {
    // The manifest cache lives in the temporary folder, so every publish within one test compares
    // against the previous one.
    return bm::Publish(fs_, "/site", "index.html", remote, {.cachePath = dir_ / "cache/manifest"});
  }
  // Each call opens a new connection, so the password is asked for again.
  PublishOutcome Publish() { return Publish(*Connect()); }

  Files Site() const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/site/")) files[path.substr(6)] = *fs_.Contents(path);
    return files;
  }
  // What the server holds in the site's folder, its manifest left out.
  Files Served() const {
    // The publisher's manifest is dropped, so the result compares only against the site's own
    // files.
    Files files = FilesUnder(site_folder_);
    files.erase(".brindlemark-published");
    return files;
  }

  // Declared first because cert_file_ builds its path from it, and members are initialized in
  // declaration order. It is also destroyed last, after the server.
  testing::TempDir dir_;
  // FTPS trusts the server's own certificate, and only it.
  ScopedVariable cert_file_{"SSL_CERT_FILE", (dir_ / "cert/cert.pem").c_str()};
  // Unset, so that only the single certificate file decides what is trusted.
  ScopedVariable cert_dir_{"SSL_CERT_DIR", nullptr};
  std::unique_ptr<FtpServer> server_;
  std::string site_folder_;
  MemoryFileSystem fs_;
  int passwords_asked_ = 0;
};

// Each test runs twice; the parameter name gives each run an Ftp or Ftps suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, FtpRemoteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Ftps" : "Ftp";
                         });

TEST_P(FtpRemoteTest, PublishingMakesTheServersFolderEqualToTheSite) {
  const std::unique_ptr<FtpRemote> remote = Connect();
  const PublishOutcome first = Publish(*remote);
  ASSERT_EQ(first.status, PublishStatus::kDone) << first.error.reason << "\n" << server_->Log();
  // The six files SetUp put in the site.
  EXPECT_EQ(first.uploaded, 6);
  EXPECT_EQ(Served(), Site());
  // One remote keeps one connection and one login for all the calls a publish makes.
  EXPECT_EQ(passwords_asked_, 1);  // once for the whole publish

  // The same remote again with nothing changed, so all six files are found unchanged.
  const PublishOutcome again = Publish(*remote);
  EXPECT_EQ(again.uploaded, 0);
  EXPECT_EQ(again.unchanged, 6);

  // One article added, then one deleted.
  fs_.AddFile("/site/2024/new post.html", "a new post");
  fs_.AddFile("/site/index.html", "<a href=a.html>a</a><a href='2024/new post.html'>new</a>");
  // A new remote with the same manifest, so only the new page and the changed index are sent.
  const PublishOutcome added = Publish();
  ASSERT_EQ(added.status, PublishStatus::kDone) << added.error.reason;
  EXPECT_EQ(added.toUpload, (std::vector<std::string>{"2024/new post.html", "index.html"}));
  EXPECT_EQ(Served(), Site());

  fs_.RemoveFile("/site/b.html", nullptr);
  const PublishOutcome deleted = Publish();
  ASSERT_EQ(deleted.status, PublishStatus::kDone) << deleted.error.reason;
  EXPECT_EQ(deleted.toRemove, std::vector<std::string>{"b.html"});
  EXPECT_EQ(Served(), Site());
}

TEST_P(FtpRemoteTest, WhatWasChangedOnTheServerByHandIsPutBack) {
  ASSERT_EQ(Publish().status, PublishStatus::kDone);
  // One file is removed, one is replaced by longer bytes, one is changed at the same size, and one
  // file the site never had is added.
  stdfs::remove(site_folder_ + "/css/site.css");
  WriteWhole(site_folder_ + "/b.html", "defaced, longer");
  // The same size: only its time shows the change.
  WriteWhole(site_folder_ + "/feed.xml", "<FEED/>");
  // Moving the time back 400 days makes the same-sized change show in the listed modify time.
  stdfs::last_write_time(site_folder_ + "/feed.xml",
                         stdfs::last_write_time(site_folder_ + "/feed.xml") - 24h * 400);
  WriteWhole(site_folder_ + "/by-hand.txt", "the server's own");

  const PublishOutcome outcome = Publish();
  ASSERT_EQ(outcome.status, PublishStatus::kDone) << outcome.error.reason;
  // by-hand.txt is neither uploaded nor removed, so the expected result keeps it alongside the
  // site.
  EXPECT_EQ(outcome.toUpload, (std::vector<std::string>{"css/site.css", "b.html", "feed.xml"}));
  Files expected = Site();
  expected["by-hand.txt"] = "the server's own";
  EXPECT_EQ(Served(), expected);
}

TEST_P(FtpRemoteTest, EachCallDoesWhatItSaysOnTheServer) {
  const std::unique_ptr<FtpRemote> remote = Connect();
  RemoteError err;
  // A stale entry is placed first to show that List clears the vector before filling it.
  std::vector<RemoteFile> listed = {{"left from before"}};
  // The site folder does not exist yet, and that lists as empty rather than as an error.
  ASSERT_TRUE(remote->List(&listed, &err)) << err.reason;  // no site folder yet
  EXPECT_TRUE(listed.empty());

  // Many pieces, and bytes of every value.
  std::string big;
  // Because 7 and 256 share no factor, i*7%256 goes through all 256 byte values.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7 % 256);
  std::size_t at = 0;
  const PieceSource pieces = [&]() -> std::string_view {
    // Piece lengths vary from 4096 to 7095: at 0 the piece is 4096 bytes; at 4096 it is 4096+1096
    // = 5192. At the end substr gives an empty view, which ends the file.
    const std::string_view piece = std::string_view(big).substr(at, 4096 + at % 3000);
    at += piece.size();
    return piece;
  };
  // The folders do not exist yet, and ";type=a" would read as an FTP URL's transfer-type suffix if
  // the name were sent unescaped.
  ASSERT_TRUE(remote->Write("deep/er/big file #1;type=a.bin", pieces, &err)) << err.reason;
  // A piece source that gives its bytes once and then an empty view; once("") gives the empty view
  // at once, which makes an empty file.
  const auto once = [](std::string bytes) {
    return [bytes, given = false]() mutable -> std::string_view {
      if (given) return {};
      given = true;
      return bytes;
    };
  };
  ASSERT_TRUE(remote->Write("empty", once(""), &err)) << err.reason;
  ASSERT_TRUE(remote->Write("100%.html", once("old"), &err)) << err.reason;
  ASSERT_TRUE(remote->Write("100%.html", once("replaced"), &err)) << err.reason;
  EXPECT_EQ(ReadWhole(site_folder_ + "/deep/er/big file #1;type=a.bin"), big);
  EXPECT_EQ(ReadWhole(site_folder_ + "/100%.html"), "replaced");

  std::string bytes;
  ASSERT_TRUE(remote->Read("deep/er/big file #1;type=a.bin", &bytes, &err)) << err.reason;
  EXPECT_TRUE(bytes == big);
  ASSERT_TRUE(remote->Read("empty", &bytes, &err)) << err.reason;
  EXPECT_EQ(bytes, "");

  ASSERT_TRUE(remote->List(&listed, &err)) << err.reason;
  std::map<std::string, std::uint64_t> sizes;
  for (const RemoteFile& file : listed) {
    sizes[file.name] = file.size;
    // The listed time comes from a modify fact that was actually read, not left at 0.
    EXPECT_GT(file.time, 1600000000) << file.name;
  }
  // 100%.html holds the 8 bytes of "replaced".
  EXPECT_EQ(sizes, (std::map<std::string, std::uint64_t>{
                       {"deep/er/big file #1;type=a.bin", big.size()}, {"empty", 0}, {"100%.html", 8}}));

  // A rename replaces what is at its target, across folders too.
  ASSERT_TRUE(remote->Rename("empty", "100%.html", &err)) << err.reason;
  ASSERT_TRUE(remote->Rename("deep/er/big file #1;type=a.bin", "top.bin", &err)) << err.reason;
  // Left after both renames: 100%.html and top.bin. The emptied folders deep/er hold no regular
  // files, so they are not counted.
  EXPECT_EQ(FilesUnder(site_folder_).size(), 2u);
  EXPECT_EQ(ReadWhole(site_folder_ + "/100%.html"), "");
  ASSERT_TRUE(remote->Remove("top.bin", &err)) << err.reason;
  EXPECT_FALSE(stdfs::exists(site_folder_ + "/top.bin"));

  // What is not there is named so.
  EXPECT_FALSE(remote->Read("top.bin", &bytes, &err));
  EXPECT_EQ(err.kind, RemoteErrorKind::kNotFound) << err.reason;
  EXPECT_EQ(err.path, "top.bin");
  // A missing folder also counts as not found, not as some other failure.
  EXPECT_FALSE(remote->Read("no/such/folder.html", &bytes, &err));
  EXPECT_EQ(err.kind, RemoteErrorKind::kNotFound) << err.reason;
  EXPECT_FALSE(remote->Remove("top.bin", &err));
  EXPECT_EQ(err.kind, RemoteErrorKind::kNotFound) << err.reason;
  EXPECT_FALSE(remote->Rename("top.bin", "x", &err));
  EXPECT_EQ(err.kind, RemoteErrorKind::kNotFound) << err.reason;
  // A name that would leave the folder or end a command early is never sent.
  for (const char* name : {"../home.txt", "a/../../b", "a\r\nDELE b", ""}) {
    EXPECT_FALSE(remote->Remove(name, &err)) << name;
    EXPECT_FALSE(remote->Write(name, once("x"), &err)) << name;
  }
  // Only site/100%.html is left under the home folder, so none of those names wrote, removed or
  // created anything.
  EXPECT_EQ(FilesUnder(server_->home()).size(), 1u);
}

// The desktop's keyring gives the password: a publish asks nobody.
TEST_P(FtpRemoteTest, APasswordKeptInTheKeyringLogsIn) {
  // Skipped when no desktop keyring session is available to store in.
  const testing::SessionKeyring& session = testing::TestKeyring();
  if (!session.why().empty()) GTEST_SKIP() << session.why();
  const std::unique_ptr<Keyring> keyring = DesktopKeyring();
  const Destination destination{tls() ? DestinationKind::kFtps : DestinationKind::kFtp, "web",
                                "127.0.0.1", server_->port(), "/site"};
  std::string why;
  // The password is stored under the destination's item. No asking callback is set, so only the
  // keyring can supply it.
  ASSERT_TRUE(keyring->Store(KeyringItemFor(destination), "test", kPassword, &why)) << why;
  FtpOptions options;
  options.storedPassword = PasswordFromKeyring(*keyring);
  options.netrcFile = dir_ / "no-netrc";
  FtpRemote remote(destination, options);
  const PublishOutcome outcome = Publish(remote);
  ASSERT_EQ(outcome.status, PublishStatus::kDone) << outcome.error.reason;
  EXPECT_EQ(Served(), Site());
}

TEST_P(FtpRemoteTest, RefusalsAreNamedForWhatTheyAre) {
  // The right password is written in quotes. The wrong file names the same machine and user, but
  // with a different password.
  WriteWhole(dir_ / "netrc-right", "machine 127.0.0.1 login web password " +
                                                        std::string("\"") + kPassword + "\"\n");
  WriteWhole(dir_ / "netrc-wrong", "machine 127.0.0.1 login web password wrong\n");
  // Free for a moment: nothing listens there.
  const int closed_port = [] {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return static_cast<int>(ntohs(address.sin_port));
  }();
  struct Case {
    const char* what;
    Login login;
    std::optional<RemoteErrorKind> refused;  // nothing: the write goes through
  };
  // The kept password is tried first. A refusal asks once for a password, if an asking callback
  // exists. Only the reader user reaches the server but may not write.
  const Case cases[] = {
      {"the password given", {}, std::nullopt},
      {"a wrong password", {.password = "wrong"}, RemoteErrorKind::kAuthenticationFailed},
      {"no password, the netrc file's", {.password = std::nullopt, .netrcFile = dir_ / "netrc-right"},
       std::nullopt},
      {"no password, a wrong one in the netrc file",
       {.password = std::nullopt, .netrcFile = dir_ / "netrc-wrong"},
       RemoteErrorKind::kAuthenticationFailed},
      {"a kept password, none asked", {.password = std::nullopt, .stored = kPassword}, std::nullopt},
      {"a wrong kept password, then the one asked", {.stored = "wrong"}, std::nullopt},
      {"a wrong kept password, none asked", {.password = std::nullopt, .stored = "wrong"},
       RemoteErrorKind::kAuthenticationFailed},
      {"a user who may only read", {.user = "reader"}, RemoteErrorKind::kPermissionDenied},
      {"nothing listening", {.port = closed_port}, RemoteErrorKind::kCannotConnect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoteError err;
    // Writes an empty page; the piece source gives an empty view at once.
    const bool written = Connect(c.login)->Write("page.html", [] { return std::string_view(); }, &err);
    EXPECT_EQ(written, !c.refused) << err.reason;
    if (!c.refused) continue;
    EXPECT_EQ(err.kind, *c.refused) << err.reason;
    EXPECT_EQ(err.host, "127.0.0.1");
    EXPECT_FALSE(err.reason.empty());
    // Refusal reasons must never reveal the password.
    EXPECT_EQ(err.reason.find(kPassword), std::string::npos);
  }

  // A full disk: the server's quota is used up.
  WriteWhole(server_->home() + "/filler", std::string(1000000, 'x'));
  RemoteError err;
  EXPECT_FALSE(Connect()->Write("page.html", [] { return std::string_view(); }, &err));
  EXPECT_EQ(err.kind, RemoteErrorKind::kDiskFull) << err.reason;
}

TEST_P(FtpRemoteTest, APublishCutAnywhereEndsEqualWhenRunAgain) {
  // The site as published once, on the server and in the manifest's copy
  // here; each round starts from it.
  ASSERT_EQ(Publish().status, PublishStatus::kDone);
  const Files original = Site();
  const Files published = Served();
  struct Stamped {
    std::string bytes;
    stdfs::file_time_type time;
  };
  // Times are kept with the bytes so restored files list as the manifest recorded them, rather
  // than as changed by hand.
  std::map<std::string, Stamped> snapshot;
  for (const auto& [name, bytes] : FilesUnder(site_folder_))
    snapshot[name] = {bytes, stdfs::last_write_time(site_folder_ + "/" + name)};
  const std::string cache = ReadWhole(dir_ / "cache/manifest");
  // Each round resets the server's folder, the manifest and the in-memory site to the published
  // state, then applies the same change.
  const auto restore = [&] {
    stdfs::remove_all(site_folder_);
    for (const auto& [name, stamped] : snapshot) {
      WriteWhole(site_folder_ + "/" + name, stamped.bytes);
      stdfs::last_write_time(site_folder_ + "/" + name, stamped.time);
    }
    WriteWhole(dir_ / "cache/manifest", cache);
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/site/")) fs_.RemoveFile(path, nullptr);
    for (const auto& [name, bytes] : original) fs_.AddFile("/site/" + name, bytes);
    // Then the site changes: two pictures, a new index, a page gone.
    fs_.AddFile("/site/img/new 1.png", "NEW-1");
    fs_.AddFile("/site/img/new 2.png", std::string(5000, 'n'));
    fs_.AddFile("/site/index.html", "a new index");
    fs_.RemoveFile("/site/b.html", nullptr);
  };

  // How many bytes a whole publish of the change sends and receives on
  // its control connection.
  restore();
  std::int64_t whole = 0;
  {
    // Budget -1 never cuts; the byte count of a whole successful publish sets the cut points.
    CuttingProxy proxy(server_->port(), -1);
    ASSERT_EQ(Publish(*Connect({.port = proxy.port()})).status, PublishStatus::kDone);
    whole = proxy.passed();
  }
  // There must be enough bytes that the cut points below fall in different places.
  ASSERT_GT(whole, 500);
  std::vector<std::int64_t> cuts = {1, 30, 200};
  // Besides three early cuts, 22 points spread evenly: with whole = 2400 they are 100, 200, up to
  // 2200. Every point lies below whole.
  for (int i = 1; i <= 22; ++i) cuts.push_back(whole * i / 24);

  for (const std::int64_t cut : cuts) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(whole) + " bytes");
    restore();
    const Files site = Site();
    {
      CuttingProxy proxy(server_->port(), cut);
      const PublishOutcome outcome = Publish(*Connect({.port = proxy.port()}));
      EXPECT_TRUE(proxy.cut());
      // A cut publish may end in any status except kDone, but a failure must be named as a lost
      // connection.
      EXPECT_NE(outcome.status, PublishStatus::kDone);
      if (outcome.status == PublishStatus::kFailed) {
        EXPECT_EQ(outcome.error.kind, RemoteErrorKind::kConnectionLost) << outcome.error.reason;
      }
    }
    // No name ever holds part of a file: each holds its old bytes or its new.
    for (const auto& [name, bytes] : Served()) {
      // rfind gives npos when there is no '/', and npos + 1 wraps to 0, so a top-level name is
      // checked whole.
      if (IsUploadTemporaryName(name.substr(name.rfind('/') + 1))) continue;
      const bool old = published.contains(name) && published.at(name) == bytes;
      const bool now = site.contains(name) && site.at(name) == bytes;
      EXPECT_TRUE(old || now) << name << " holds " << bytes.size() << " bytes";
    }
    // A publish run directly, without the proxy, from whatever the cut left behind.
    const PublishOutcome again = Publish();
    ASSERT_EQ(again.status, PublishStatus::kDone) << again.error.reason;
    EXPECT_EQ(Served(), site);  // nothing missing, nothing stray, no temporary file
  }
}

// ---------------------------------------------------------------------------
// Certificates

TEST(FtpsTrustTest, ACertificateNotTrustedForTheServerIsRefused) {
  if (!HasPyftpdlib())
    GTEST_SKIP() << "python3-pyftpdlib or python3-openssl is not installed (make test installs them)";
  // One folder for a TLS server and one for a plain server; dir also receives the other
  // certificate.
  testing::TempDir dir, plain_dir;
  const FtpServer server(dir, true);
  ASSERT_NE(server.port(), 0) << server.Log();
  const FtpServer plain(plain_dir, false);
  ASSERT_NE(plain.port(), 0) << plain.Log();
  // Another certificate, of another issuer, for the same address.
  ASSERT_EQ(FtpServer::Spawn({kPython, kServerScript, "--certificate-only", "--cert-dir",
                              dir / "other", "--cert-name", "127.0.0.1"},
                             dir / "other.log") > 0,
            true);
  ASSERT_TRUE(testing::WaitUntil([&] { return stdfs::exists(dir / "other/key.pem"); }, 20s, 10ms));
  ScopedVariable no_folder("SSL_CERT_DIR", nullptr);
  // The TLS server's own certificate, which is trusted in the first case.
  const std::string own = dir / "cert/cert.pem";

  struct Case {
    const char* what;
    std::optional<std::string> certFile;  // nothing: the system's trust store
    std::string host;
    int port;
    std::string reason;  // what the refusal says; empty: no refusal
  };
  // reason is a word the refusal must contain: certificate for an untrusted issuer, the host name
  // for a name mismatch, and TLS for a server that offers none.
  const Case cases[] = {
      {"its own certificate", own, "127.0.0.1", server.port(), ""},
      {"the system's trust store", std::nullopt, "127.0.0.1", server.port(), "certificate"},
      {"another issuer's certificate", dir / "other/cert.pem", "127.0.0.1", server.port(),
       "certificate"},
      {"its certificate, under another name", own, "localhost", server.port(), "localhost"},
      {"a server without TLS", own, "127.0.0.1", plain.port(), "TLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets SSL_CERT_FILE for itself; nullopt unsets it, which leaves the system's trust
    // store.
    ScopedVariable cert_file("SSL_CERT_FILE", c.certFile ? c.certFile->c_str() : nullptr);
    FtpOptions options;
    options.password = [](const Destination&) { return std::optional<std::string>(kPassword); };
    options.netrcFile = dir / "no-netrc";
    // The path "/" writes straight into the user's home folder.
    FtpRemote remote({DestinationKind::kFtps, "web", c.host, c.port, "/"}, options);
    RemoteError err;
    const bool written = remote.Write("page.html", [] { return std::string_view(); }, &err);
    if (c.reason.empty() && c.port == server.port()) {
      EXPECT_TRUE(written) << err.reason;
      // The page is removed so the later cases can check that the home folder stays empty.
      stdfs::remove(server.home() + "/page.html");
      continue;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(err.kind, RemoteErrorKind::kCannotConnect) << err.reason;
    EXPECT_NE(err.reason.find(c.reason), std::string::npos) << err.reason;
    // A refused connection must leave nothing on either server.
    EXPECT_TRUE(FilesUnder(server.home()).empty());
    EXPECT_TRUE(FilesUnder(plain.home()).empty());
  }
}

}  // namespace
}  // namespace bm
