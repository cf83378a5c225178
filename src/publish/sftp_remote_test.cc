// Publishing over SFTP to a real OpenSSH server on this computer's
// loopback: the server's key checked, logging in, the files put, renamed
// and removed, and a line cut anywhere in a publish.
#include "publish/sftp_remote.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "publish/publisher.h"
#include "workspace/memory_file_system.h"

// Declared here so that posix_spawn can hand ssh-keygen and sshd the test process's own
// environment.
extern char** environ;

namespace bm {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Run by its full path; when it is not executable, SetUpTestSuite starts no server and SetUp skips
// every test.
constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kSshKeygen[] = "/usr/bin/ssh-keygen";
// The publisher's record kept in the published folder; Published leaves it out, and the cut test
// skips it when checking files.
constexpr char kManifest[] = ".brindlemark-published";

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the parent folders first and truncates, so text shorter than what was there leaves nothing
// of the old.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Runs the program `argv[0]` and waits for it; what it prints goes to
// `output` (or nowhere). Its exit status, -1 when it did not exit.
int Run(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
  // Standard input comes from /dev/null so no program can wait on a terminal; the output file is
  // made with mode 0600 only when it is new.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error joins standard output, so ssh-keygen's complaints land in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does no PATH search here, so argv[0] must be a full path, as kSshKeygen is; it
  // returns an error number rather than setting errno.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A child killed by a signal counts as -1, the same as one that could not be spawned.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A loopback port nothing listens on at the moment.
int FreePort() {
  // Binding to port 0 lets the kernel choose an unused port, getsockname reads which one, and
  // closing the socket frees it for sshd or a destination.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The connected descriptor, or -1; Launch uses it to see whether sshd listens yet, and
// CuttingProxy for its side towards the server.
int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// Makes a key pair with no passphrase: `path` and `path`.pub.
void MakeKey(const fs::path& path) {
  // An empty passphrase lets the client log in without a prompt; the ASSERT returns from this void
  // function with a fatal failure, which Start checks through HasFatalFailure.
  fs::create_directories(path.parent_path());
  ASSERT_EQ(Run({kSshKeygen, "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", path}), 0)
      << path;
}

// The key's fingerprint as `ssh-keygen -l` prints it.
std::string FingerprintOf(const fs::path& public_key) {
  // The output file sits next to the key; its first word is the key's size in bits and the second
  // the fingerprint, which starts with SHA256: given -E sha256. Empty when ssh-keygen fails.
  const fs::path output = public_key.string() + ".fingerprint";
  if (Run({kSshKeygen, "-l", "-E", "sha256", "-f", public_key}, output) != 0) return {};
  std::istringstream words(ReadText(output));
  std::string bits, fingerprint;
  words >> bits >> fingerprint;
  return fingerprint;
}

// The files under `folder` on the disk, by name under it.
Files FilesUnder(const fs::path& folder) {
  // Keys are relative paths with forward slashes, like img/photo.jpg, matching kSite's names;
  // folders never appear, and a folder not there gives an empty map.
  Files files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = ReadText(entry.path());
  return files;
}

// An OpenSSH server on a loopback port, run as the user running the tests,
// taking the one key `client/id_ed25519` and offering SFTP; everything it
// uses lives in a folder of its own, removed with it.
class SshServer {
 public:
  // mkdtemp fills in the XXXXXX in place; when it fails dir_ stays empty and Start reports it.
  SshServer() {
    char name[] = "/tmp/bm-sftp-XXXXXX";
    if (mkdtemp(name)) dir_ = name;
  }
  // Stops sshd before the folder it uses is removed; the error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~SshServer() {
    Stop();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Empty when it runs; why it does not otherwise.
  std::string Start() {
    if (dir_.empty()) return "no temporary folder";
    // sshd wants its privilege separation folder even when it needs none.
    mkdir("/run/sshd", 0755);
    // Four keys: the server's, the one client key it accepts, a second host key for a server whose
    // key changed, and a client key the server does not accept.
    MakeKey(dir_ / "host_key");
    MakeKey(dir_ / "client" / "id_ed25519");
    MakeKey(dir_ / "other_host_key");
    MakeKey(dir_ / "wrong" / "id_ed25519");
    if (::testing::Test::HasFatalFailure()) return "ssh-keygen failed";
    // Only the client/id_ed25519 key is authorized, so logging in with wrong/id_ed25519 is
    // refused.
    fs::copy_file(dir_ / "client" / "id_ed25519.pub", dir_ / "authorized_keys");
    host_fingerprint_ = FingerprintOf(dir_ / "host_key.pub");
    // The destination logs in as the user running the tests, the same user sshd runs as; with no
    // passwd entry the name falls back to root, which PermitRootLogin prohibit-password still lets
    // in with a key.
    const passwd* me = getpwuid(geteuid());
    user_ = me ? me->pw_name : "root";

    std::string log;
    // Each attempt takes a fresh port, so a port that was taken between FreePort and sshd binding
    // it costs one attempt of five.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      // PidFile none keeps sshd from writing outside the folder, StrictModes no lets it read a
      // temporary folder's authorized_keys, password and keyboard logins are off so only keys
      // work, and internal-sftp needs no separate SFTP program.
      WriteText(dir_ / "sshd_config",
                "ListenAddress 127.0.0.1:" + std::to_string(port_) + "\n" +
                    "HostKey " + (dir_ / "host_key").string() + "\n" +
                    "AuthorizedKeysFile " + (dir_ / "authorized_keys").string() + "\n" +
                    "PidFile none\n"
                    "PubkeyAuthentication yes\n"
                    "PasswordAuthentication no\n"
                    "KbdInteractiveAuthentication no\n"
                    "UsePAM no\n"
                    "StrictModes no\n"
                    "PermitRootLogin prohibit-password\n"
                    "Subsystem sftp internal-sftp\n");
      if (Launch()) {
        // The client side: its key, the server's key known, no other
        // configuration than the test's.
        WriteText(dir_ / "client" / "config", "");
        // A server on a port other than 22 is named in known_hosts as [host]:port, the form
        // KnownHostsLine writes.
        WriteText(dir_ / "client" / "known_hosts", KnownHostsLine(dir_ / "host_key.pub"));
        return {};
      }
      // The log is truncated at each launch, so the reason returned is the last attempt's.
      log = ReadText(dir_ / "sshd.log");
    }
    return "sshd did not start: " + log;
  }

  // The known_hosts line naming this server with the key of `public_key`.
  std::string KnownHostsLine(const fs::path& public_key) const {
    return "[127.0.0.1]:" + std::to_string(port_) + " " + ReadText(public_key);
  }

  Destination DestinationFor(const std::string& folder) const {
    // The folder is an absolute path on this disk, so a test reads what was published straight
    // from the file system.
    return {DestinationKind::kSftp, user_, "127.0.0.1", port_, folder};
  }
  SftpOptions Options() const {
    SftpOptions options;
    options.sshDir = dir_ / "client";
    options.configFile = dir_ / "client" / "config";
    options.knownHostsFile = dir_ / "client" / "known_hosts";
    // A file that is never made, so the system's own known hosts cannot vouch for the test server.
    options.globalKnownHostsFile = dir_ / "no_global_known_hosts";
    options.timeoutSeconds = 20;
    return options;
  }

  const fs::path& dir() const { return dir_; }
  int port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& host_fingerprint() const { return host_fingerprint_; }

 private:
  // -D keeps sshd in the foreground, so pid_ is sshd itself and Stop can end it; -e sends its log
  // to standard error, which goes to sshd.log.
  bool Launch() {
    const std::string config = (dir_ / "sshd_config").string();
    const std::string log = (dir_ / "sshd.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    std::vector<std::string> argv = {kSshd, "-D", "-e", "-f", config};
    std::vector<char*> args;
    // posix_spawn takes non-const char pointers, which data() of a non-const string gives.
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, kSshd, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    // Up to ten seconds for it to listen; it takes a few milliseconds.
    for (int wait = 0; wait < 1000; ++wait) {
      int status = 0;
      // An sshd that already exited (a bad configuration, a port taken) is reaped here, so pid_ is
      // cleared and Stop will not signal it.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      const int fd = ConnectLoopback(port_);
      if (fd >= 0) {
        close(fd);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An sshd that runs but never listens is ended, so the next attempt does not leave it behind.
    Stop();
    return false;
  }

  // pid_ at -1 means nothing runs, so calling Stop again, as the destructor does, does nothing;
  // waitpid reaps the server after SIGTERM.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string user_;
  std::string host_fingerprint_;
};

// Forwards one loopback connection to `target_port`, and drops it, both
// ways at once, once `cut_after` bytes (both directions together) went
// through: a line that dies in the middle of a publish.
class CuttingProxy {
 public:
  // The listening port is chosen and known before the thread starts, so a caller can write a
  // known_hosts line for it at once; a backlog of one suits the single connection it forwards.
  CuttingProxy(int target_port, std::uint64_t cut_after)
      : target_port_(target_port), cut_after_(cut_after) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ ends Serve's or Forward's loop within one 20 ms poll; the thread is joined before the
  // listener is closed, so it never polls a closed descriptor.
  ~CuttingProxy() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }

  // The bytes that went through, once the connection ended (the client
  // gone); waits ten seconds at most.
  std::uint64_t Finish() {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; });
    return forwarded_;
  }

 private:
  void Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    // Polls every 20 ms rather than blocking in accept, so a proxy destroyed before any connection
    // still stops.
    while (!stop_ && poll(&waiting, 1, 20) <= 0) {
    }
    if (!stop_) {
      const int client = accept(listener_, nullptr, nullptr);
      const int server = ConnectLoopback(target_port_);
      const int yes = 1;
      // TCP_NODELAY on both sides passes each small SSH packet on at once rather than holding it
      // back.
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      // Closing both ends after Forward returns is what the client and server see as a dropped
      // line.
      if (client >= 0 && server >= 0) Forward(client, server);
      if (client >= 0) close(client);
      if (server >= 0) close(server);
    }
    // Set under mutex_ and notified, so Finish wakes whether or not any connection came.
    std::lock_guard lock(mutex_);
    done_ = true;
    ended_.notify_all();
  }

  // One buffer serves both ways: each readable end's data is read and written wholly to the other
  // end before the next end is looked at.
  void Forward(int client, int server) {
    char buffer[16384];
    while (!stop_) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      // A timeout comes back to check stop_ before polling again.
      if (poll(ends, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        // A hung-up or failed end may be flagged with no data; the read then gives 0 or -1 and
        // forwarding ends.
        if (!ends[i].revents) continue;
        const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
        // Either side closing ends the whole connection.
        if (got <= 0) return;
        std::uint64_t allowed;
        {
          std::lock_guard lock(mutex_);
          // What is left of the budget: with cut_after_ 1000, forwarded_ 900 and 300 bytes read,
          // 100 pass and forwarded_ reaches 1000; forwarded_ never exceeds cut_after_, so the
          // subtraction never wraps, and UINT64_MAX never cuts.
          allowed = std::min<std::uint64_t>(static_cast<std::uint64_t>(got),
                                             cut_after_ - forwarded_);
          forwarded_ += allowed;
        }
        // 1 - i picks the other end of the pair.
        const int to = ends[1 - i].fd;
        for (std::uint64_t sent = 0; sent < allowed;) {
          const ssize_t put = write(to, buffer + sent, allowed - sent);
          if (put <= 0) return;
          sent += static_cast<std::uint64_t>(put);
        }
        // Returns as soon as the budget is spent, even when a read ended exactly on it, so no byte
        // past the cut point is forwarded and the rest of a read is dropped.
        if (allowed < static_cast<std::uint64_t>(got) || forwarded_ == cut_after_) return;
      }
    }
  }

  const int target_port_;
  const std::uint64_t cut_after_;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it on the test's thread while the proxy thread reads it.
  std::atomic<bool> stop_{false};
  // Guards done_ and forwarded_, which Finish reads from the test's thread.
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::uint64_t forwarded_ = 0;
  std::thread thread_;
};

class SftpRemoteTest : public ::testing::Test {
 protected:
  // One server serves every test in the suite; when sshd is missing server_ stays null, and when
  // it fails to start the reason is kept in problem_ so each test fails with it.
  static void SetUpTestSuite() {
    if (access(kSshd, X_OK) != 0) return;
    server_ = new SshServer;
    const std::string problem = server_->Start();
    if (!problem.empty()) {
      delete server_;
      server_ = nullptr;
      problem_ = new std::string(problem);
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete problem_;
    problem_ = nullptr;
  }

  // Checked again here so each test is skipped, not failed, when sshd is not installed.
  void SetUp() override {
    if (access(kSshd, X_OK) != 0)
      GTEST_SKIP() << "OpenSSH's server (" << kSshd << ", package openssh-server) is not "
                   << "installed, so SFTP is not tried against it";
    ASSERT_TRUE(server_) << (problem_ ? *problem_ : "");
    // Each test publishes into a folder of its own that is not there yet.
    folder_ = server_->dir() / ("www-" + std::to_string(++folders_)) / "site";
  }

  // Every remote publishes into this test's own folder, www-N/site, neither level of which exists
  // before the test.
  std::unique_ptr<SftpRemote> NewRemote(SftpOptions options) const {
    return std::make_unique<SftpRemote>(server_->DestinationFor(folder_), std::move(options));
  }
  std::unique_ptr<SftpRemote> NewRemote() const { return NewRemote(server_->Options()); }

  // Every test publishes the same in-memory /site folder, so SetSite alone decides what is
  // published.
  PublishOutcome PublishTo(Remote& remote) {
    return Publish(site_, "/site", "index.html", remote, {});
  }

  // Removes each file under /site before adding, so a name left out of `files`, like b.html, is
  // gone from the site.
  void SetSite(const Files& files) {
    for (const std::string& path : site_.Files())
      if (path.starts_with("/site/")) site_.RemoveFile(path, nullptr);
    for (const auto& [name, bytes] : files) site_.AddFile("/site/" + name, bytes);
  }

  // What the server's folder holds, its manifest left out.
  Files Published() const {
    Files files = FilesUnder(folder_);
    files.erase(kManifest);
    return files;
  }

  static SshServer* server_;
  static std::string* problem_;
  static int folders_;
  fs::path folder_;
  MemoryFileSystem site_;
};

SshServer* SftpRemoteTest::server_ = nullptr;
std::string* SftpRemoteTest::problem_ = nullptr;
int SftpRemoteTest::folders_ = 0;

// Bytes that differ from one place to the next, as a picture's do.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// photo.jpg, at 153617 bytes, is the one large file; the others are a few bytes each.
const Files kSite = {
    {"index.html", "<a href=a.html>a</a><a href=b.html>b</a>"},
    {"a.html", "<img src=img/photo.jpg>"},
    {"b.html", "page b"},
    {"feed.xml", "<feed/>"},
    {"css/site.css", "body{}"},
    {"img/photo.jpg", Bytes(150 * 1024 + 17, 1)},
};

TEST_F(SftpRemoteTest, APublishPutsTheSiteThenSendsWhatChanged) {
  SetSite(kSite);
  auto remote = NewRemote();
  PublishOutcome first = PublishTo(*remote);
  ASSERT_EQ(first.status, PublishStatus::kDone) << first.error.reason;
  EXPECT_EQ(Published(), kSite);
  EXPECT_TRUE(fs::exists(folder_ / kManifest));

  // The listing's sizes and times are what the manifest noted: nothing
  // is sent again.
  PublishOutcome again = PublishTo(*remote);
  ASSERT_EQ(again.status, PublishStatus::kDone) << again.error.reason;
  // Counts the files sent; nothing changed between the two publishes.
  EXPECT_EQ(again.uploaded, 0);

  // One article added, one gone, over another connection.
  Files changed = kSite;
  changed["c.html"] = "page c";
  changed["index.html"] = "<a href=a.html>a</a><a href=c.html>c</a>";
  changed.erase("b.html");
  SetSite(changed);
  // A new remote, so the listing comes over a fresh connection.
  remote = NewRemote();
  PublishOutcome update = PublishTo(*remote);
  ASSERT_EQ(update.status, PublishStatus::kDone) << update.error.reason;
  EXPECT_EQ(update.toUpload, (std::vector<std::string>{"c.html", "index.html"}));
  EXPECT_EQ(update.toRemove, std::vector<std::string>{"b.html"});
  EXPECT_EQ(Published(), changed);
  // A plain SFTP rename does not replace a file (libssh here offers no
  // posix-rename): the old index page went just before the new one took
  // its place, and the publish says so.
  EXPECT_TRUE(update.renameOverRefused);
}

TEST_F(SftpRemoteTest, WhatWasDoneOnTheServerByHandIsPutRight) {
  SetSite(kSite);
  ASSERT_EQ(PublishTo(*NewRemote()).status, PublishStatus::kDone);
  fs::remove(folder_ / "img" / "photo.jpg");
  WriteText(folder_ / "b.html", "defaced");
  // The same size, another time.
  WriteText(folder_ / "feed.xml", "<FEED/>");
  // Sets both times to 1000000000 seconds after the epoch, long before the publish, so the
  // listing's time differs from the manifest's while the size, 7 bytes, does not.
  const utimbuf earlier{1000000000, 1000000000};
  utime((folder_ / "feed.xml").c_str(), &earlier);
  // A file the manifest never named: the publish leaves it in place, as the expected map shows.
  WriteText(folder_ / "notes" / "by-hand.txt", "the server's own");

  PublishOutcome outcome = PublishTo(*NewRemote());
  ASSERT_EQ(outcome.status, PublishStatus::kDone) << outcome.error.reason;
  // The deleted photo, b.html whose size changed from 6 to 7 bytes, and feed.xml whose time alone
  // changed.
  EXPECT_EQ(outcome.toUpload, (std::vector<std::string>{"img/photo.jpg", "b.html", "feed.xml"}));
  Files expected = kSite;
  expected["notes/by-hand.txt"] = "the server's own";
  EXPECT_EQ(Published(), expected);
}

// Each operation as the publisher relies on it, straight on the server.
TEST_F(SftpRemoteTest, TheOperationsDoWhatRemoteSays) {
  auto remote = NewRemote();
  RemoteError error;
  // Starts non-empty, so List must replace the vector's contents rather than add to them.
  std::vector<RemoteFile> files = {{"left over"}};
  ASSERT_TRUE(remote->List(&files, &error)) << error.reason;
  EXPECT_TRUE(files.empty()) << "a folder not there yet lists as empty";

  // Makes a PieceSource that gives each part in turn and then an empty view, which ends the file;
  // the parts move into the lambda, so the views stay valid while it lives.
  auto pieces = [](std::vector<std::string> parts) {
    return [parts = std::move(parts), i = std::size_t{0}]() mutable -> std::string_view {
      return i < parts.size() ? std::string_view(parts[i++]) : std::string_view();
    };
  };
  const std::string big = Bytes(100 * 1024 + 5, 2);
  // 102405 bytes in two pieces, 70000 and 32405, into folders that are not there yet.
  ASSERT_TRUE(remote->Write("deep/er/big.bin", pieces({big.substr(0, 70000), big.substr(70000)}),
                            &error))
      << error.reason;
  ASSERT_TRUE(remote->Write("top.txt", pieces({"a longer first text"}), &error)) << error.reason;
  // Written again, shorter: nothing of the first is left.
  ASSERT_TRUE(remote->Write("top.txt", pieces({"short"}), &error)) << error.reason;
  // No pieces at all: an empty file.
  ASSERT_TRUE(remote->Write("empty", pieces({}), &error)) << error.reason;
  EXPECT_EQ(FilesUnder(folder_),
            (Files{{"deep/er/big.bin", big}, {"top.txt", "short"}, {"empty", ""}}));

  std::string bytes;
  ASSERT_TRUE(remote->Read("deep/er/big.bin", &bytes, &error)) << error.reason;
  // Compared with EXPECT_TRUE, a mismatch prints no 100 KiB of bytes.
  EXPECT_TRUE(bytes == big);
  ASSERT_TRUE(remote->List(&files, &error)) << error.reason;
  std::map<std::string, std::uint64_t> sizes;
  for (const RemoteFile& file : files) {
    sizes[file.name] = file.size;
    EXPECT_GT(file.time, 0) << file.name;
  }
  EXPECT_EQ(sizes, (std::map<std::string, std::uint64_t>{
                       {"deep/er/big.bin", big.size()}, {"top.txt", 5}, {"empty", 0}}));

  // A rename either replaces its target or, refusing, leaves both alone.
  if (remote->Rename("top.txt", "empty", &error)) {
    EXPECT_EQ(FilesUnder(folder_), (Files{{"deep/er/big.bin", big}, {"empty", "short"}}));
  } else {
    EXPECT_EQ(error.kind, RemoteErrorKind::kExists) << error.reason;
    EXPECT_EQ(FilesUnder(folder_),
              (Files{{"deep/er/big.bin", big}, {"top.txt", "short"}, {"empty", ""}}));
    ASSERT_TRUE(remote->Remove("empty", &error)) << error.reason;
    ASSERT_TRUE(remote->Rename("top.txt", "empty", &error)) << error.reason;
  }
  ASSERT_TRUE(remote->Rename("empty", "deep/moved", &error)) << error.reason;
  // deep/er is left as an empty folder, which FilesUnder, counting only regular files, does not
  // show.
  ASSERT_TRUE(remote->Remove("deep/er/big.bin", &error)) << error.reason;
  EXPECT_EQ(FilesUnder(folder_), (Files{{"deep/moved", "short"}}));

  // What is not there.
  struct Missing {
    const char* what;
    std::function<bool(RemoteError*)> call;
  };
  // Each call on a name that is not there must fail with kNotFound and name the destination's
  // host.
  const Missing missing[] = {
      {"Read", [&](RemoteError* err) { return remote->Read("nothing.html", &bytes, err); }},
      {"Remove", [&](RemoteError* err) { return remote->Remove("nothing.html", err); }},
      {"Rename", [&](RemoteError* err) { return remote->Rename("nothing.html", "x.html", err); }},
  };
  for (const Missing& call : missing) {
    // Reset so a kind left by the last call cannot pass for this one.
    error = {};
    EXPECT_FALSE(call.call(&error)) << call.what;
    EXPECT_EQ(error.kind, RemoteErrorKind::kNotFound) << call.what << ": " << error.reason;
    EXPECT_EQ(error.host, "127.0.0.1") << call.what;
  }
}

// Looking at files by name gives what a listing says of them, whichever
// way it goes: one look a file after listing a large folder, or a listing.
TEST_F(SftpRemoteTest, LookingAtFilesByNameAgreesWithTheListing) {
  auto remote = NewRemote();
  RemoteError error;
  // Enough files that a listing takes more requests than three looks.
  for (int i = 0; i < 300; ++i) {
    const std::string bytes(static_cast<std::size_t>(i), 'x');
    bool given = false;
    // Gives the bytes once, then an empty view; for i = 0 the first view is already empty, making
    // an empty file.
    const auto once = [&]() -> std::string_view {
      if (given) return {};
      given = true;
      return bytes;
    };
    const std::string name = "pages/p" + std::to_string(i) + ".html";
    ASSERT_TRUE(remote->Write(name, once, &error)) << error.reason;
  }
  std::vector<RemoteFile> listed;
  ASSERT_TRUE(remote->List(&listed, &error)) << error.reason;
  // Counts files only: the pages folder holds all 300 and is not listed itself.
  ASSERT_EQ(listed.size(), 300u);
  // The listed entries with these names, sorted; the folder pages and the missing names match
  // none, so Look must leave them out too.
  const auto listed_as = [&](std::vector<std::string> names) {
    std::vector<RemoteFile> files;
    for (const RemoteFile& file : listed)
      if (std::ranges::find(names, file.name) != names.end()) files.push_back(file);
    std::ranges::sort(files, {}, &RemoteFile::name);
    return files;
  };
  const std::vector<std::vector<std::string>> lookups = {
      {"pages/p7.html", "pages", "missing.html"},
      {"pages/p1.html", "pages/p299.html", "pages/p0.html", "pages/missing.html"},
  };
  for (const std::vector<std::string>& names : lookups) {
    // Reads, for instance, "pages/p7.html and 2 more".
    SCOPED_TRACE(names.front() + " and " + std::to_string(names.size() - 1) + " more");
    std::vector<RemoteFile> looked = {{"left over"}};
    ASSERT_TRUE(remote->Look(names, &looked, &error)) << error.reason;
    std::ranges::sort(looked, {}, &RemoteFile::name);
    EXPECT_EQ(looked, listed_as(names));
  }
}

TEST_F(SftpRemoteTest, AServerWhoseKeyIsNotKnownIsRefused) {
  const std::string other = server_->KnownHostsLine(server_->dir() / "other_host_key.pub");
  const std::string mine = server_->KnownHostsLine(server_->dir() / "host_key.pub");
  struct Case {
    const char* known_hosts;
    std::string text;
    RemoteErrorKind kind;
  };
  // An empty file; this server's right key under port 1, the substr dropping the line's host name;
  // and another key under this server's own name, which is a changed key, not an unknown one.
  const Case cases[] = {
      {"empty", "", RemoteErrorKind::kHostKeyUnknown},
      {"another host's key", "[127.0.0.1]:1 " + mine.substr(mine.find(' ') + 1),
       RemoteErrorKind::kHostKeyUnknown},
      {"another key for this server", other, RemoteErrorKind::kHostKeyChanged},
  };
  ASSERT_FALSE(server_->host_fingerprint().empty());
  // The fingerprint must be in this form because each error's reason is expected to contain it.
  ASSERT_TRUE(server_->host_fingerprint().starts_with("SHA256:"));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.known_hosts);
    SftpOptions options = server_->Options();
    options.knownHostsFile = server_->dir() / "known_hosts_test";
    WriteText(options.knownHostsFile, test.text);
    int asked = 0;
    // The window's question: the user says no.
    options.trustNewKey = [&](const std::string&, const std::string&) {
      ++asked;
      return false;
    };
    RemoteError error;
    auto remote = NewRemote(options);
    std::vector<RemoteFile> files;
    EXPECT_FALSE(remote->List(&files, &error));
    EXPECT_EQ(error.kind, test.kind) << error.reason;
    EXPECT_NE(error.reason.find(server_->host_fingerprint()), std::string::npos) << error.reason;
    // Only an unknown key is put to the user; a changed key fails without asking.
    EXPECT_EQ(asked, test.kind == RemoteErrorKind::kHostKeyUnknown ? 1 : 0);
    EXPECT_EQ(ReadText(options.knownHostsFile), test.text) << "known_hosts was changed";
    // The folder was never made: nothing reached the server before its key was refused.
    EXPECT_FALSE(fs::exists(folder_));
  }
}

TEST_F(SftpRemoteTest, ANewKeyTheUserTrustsIsKeptInKnownHosts) {
  SftpOptions options = server_->Options();
  // In a folder that does not exist yet; the second connection succeeding shows the trusted key
  // was written there.
  options.knownHostsFile = server_->dir() / "fresh" / "known_hosts";
  std::string asked_host, asked_fingerprint;
  options.trustNewKey = [&](const std::string& host, const std::string& fingerprint) {
    asked_host = host;
    asked_fingerprint = fingerprint;
    return true;
  };
  RemoteError error;
  ASSERT_TRUE(NewRemote(options)->Connect(&error)) << error.reason;
  EXPECT_EQ(asked_host, "[127.0.0.1]:" + std::to_string(server_->port()));
  EXPECT_EQ(asked_fingerprint, server_->host_fingerprint());

  // Known now: no question asked, not even of a caller who cannot ask.
  options.trustNewKey = nullptr;
  ASSERT_TRUE(NewRemote(options)->Connect(&error)) << error.reason;
}

TEST_F(SftpRemoteTest, WithoutAKeyTheServerTakesLoggingInFails) {
  struct Case {
    const char* what;
    std::string sshDir;
  };
  const Case cases[] = {
      {"a key the server does not know", server_->dir() / "wrong"},
      {"no key at all", server_->dir() / "no_keys"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SftpOptions options = server_->Options();
    options.sshDir = test.sshDir;
    int asked = 0;
    // The server takes no password: none is asked for.
    options.password = [&](const Destination&) -> std::optional<std::string> {
      ++asked;
      return "not this";
    };
    RemoteError error;
    EXPECT_FALSE(NewRemote(options)->Connect(&error));
    EXPECT_EQ(error.kind, RemoteErrorKind::kAuthenticationFailed) << error.reason;
    EXPECT_EQ(error.host, "127.0.0.1");
    EXPECT_EQ(asked, 0);
  }
}

TEST_F(SftpRemoteTest, TheClientConfigurationNamesTheServerAndTheAddressWins) {
  const std::string port = std::to_string(server_->port());
  const int closed = FreePort();
  struct Case {
    const char* what;
    std::string config;
    Destination destination;
  };
  // The first case gives an empty user and port 0, leaving both to the configuration; the second
  // sends the configuration to a closed port and an unknown user, which only the destination's own
  // port and user get past.
  const Case cases[] = {
      {"an alias with its host name and port",
       "Host brindle-test\n  HostName 127.0.0.1\n  Port " + port + "\n",
       {DestinationKind::kSftp, "", "brindle-test", 0, folder_}},
      {"the address's port and user over the configuration's",
       "Host 127.0.0.1\n  Port " + std::to_string(closed) + "\n  User nobody-here\n",
       server_->DestinationFor(folder_)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SftpOptions options = server_->Options();
    options.configFile = server_->dir() / "config_test";
    WriteText(options.configFile, test.config);
    RemoteError error;
    SftpRemote remote(test.destination, options);
    EXPECT_TRUE(remote.Connect(&error)) << error.reason;
  }
}

TEST_F(SftpRemoteTest, NoServerListeningCannotBeConnectedTo) {
  Destination destination = server_->DestinationFor(folder_);
  // A port nothing listens on, so the connection is refused.
  destination.port = FreePort();
  SftpRemote remote(destination, server_->Options());
  RemoteError error;
  std::vector<RemoteFile> files;
  EXPECT_FALSE(remote.List(&files, &error));
  EXPECT_EQ(error.kind, RemoteErrorKind::kCannotConnect) << error.reason;
  // Every call after it says the same.
  std::string bytes;
  EXPECT_FALSE(remote.Read("index.html", &bytes, &error));
  EXPECT_EQ(error.kind, RemoteErrorKind::kCannotConnect) << error.reason;
}

// The line dropped at points spread over a whole publish: each publish
// after it ends with the server equal to the site, and at no time does a
// file of the site's name hold anything but one version's whole bytes.
TEST_F(SftpRemoteTest, APublishCutAnywhereEndsEqualWhenRunAgain) {
  // The photo keeps its size with new bytes, new.png adds 60 KiB, b.html goes and c.html comes.
  const Files before = kSite;
  Files after = kSite;
  after["index.html"] = "<a href=a.html>a</a><a href=c.html>c</a>";
  after["a.html"] = "<img src=img/photo.jpg><img src=img/new.png>";
  after.erase("b.html");
  after["c.html"] = "page c";
  after["img/photo.jpg"] = Bytes(150 * 1024 + 17, 3);
  after["img/new.png"] = Bytes(60 * 1024, 4);

  // The normal publishes go over one connection that is never cut.
  auto steady = NewRemote();
  SetSite(before);
  ASSERT_EQ(PublishTo(*steady).status, PublishStatus::kDone);

  // How many bytes a whole publish from `before` to `after` takes.
  std::uint64_t whole = 0;
  {
    // A budget that is never reached, so the proxy only counts the bytes of a whole publish.
    CuttingProxy proxy(server_->port(), UINT64_MAX);
    Destination through = server_->DestinationFor(folder_);
    SetSite(after);
    {
      // The server's key is known by its port: the proxy's is another.
      SftpOptions options = server_->Options();
      // ssh looks the server up by the port it dials, the proxy's, so the real server's key is
      // filed under that port.
      options.knownHostsFile = server_->dir() / "known_hosts_proxy";
      WriteText(options.knownHostsFile,
                "[127.0.0.1]:" + std::to_string(proxy.port()) + " " +
                    ReadText(server_->dir() / "host_key.pub"));
      through.port = proxy.port();
      // Destroyed at the end of this scope, closing its socket, so proxy.Finish can return the
      // full count.
      SftpRemote proxied(through, options);
      PublishOutcome outcome = PublishTo(proxied);
      ASSERT_EQ(outcome.status, PublishStatus::kDone) << outcome.error.reason;
    }
    whole = proxy.Finish();
    ASSERT_EQ(Published(), after);
  }
  // The photo and new.png alone are 153617 + 61440 = 215057 bytes, more than 204800.
  ASSERT_GT(whole, 200u * 1024);

  constexpr int kCuts = 24;
  int cut = 0;
  for (int i = 1; i <= kCuts; ++i) {
    // Evenly spaced cut points: with whole at 250000, i = 1 cuts after 10000 bytes and i = 24
    // after 240000.
    const std::uint64_t cut_after = whole * static_cast<std::uint64_t>(i) / (kCuts + 1);
    SCOPED_TRACE("cut after " + std::to_string(cut_after) + " of " + std::to_string(whole) +
                 " bytes");
    SetSite(before);
    PublishOutcome reset = PublishTo(*steady);
    ASSERT_EQ(reset.status, PublishStatus::kDone) << reset.error.reason;
    ASSERT_EQ(Published(), before);

    SetSite(after);
    {
      CuttingProxy proxy(server_->port(), cut_after);
      SftpOptions options = server_->Options();
      options.knownHostsFile = server_->dir() / "known_hosts_proxy";
      WriteText(options.knownHostsFile,
                "[127.0.0.1]:" + std::to_string(proxy.port()) + " " +
                    ReadText(server_->dir() / "host_key.pub"));
      Destination through = server_->DestinationFor(folder_);
      through.port = proxy.port();
      SftpRemote proxied(through, options);
      PublishOutcome outcome = PublishTo(proxied);
      // A cut before logging in finished shows as kCannotConnect, one later as kConnectionLost;
      // either way the publish must report kFailed.
      if (outcome.status != PublishStatus::kDone) {
        ++cut;
        EXPECT_EQ(outcome.status, PublishStatus::kFailed);
        EXPECT_TRUE(outcome.error.kind == RemoteErrorKind::kConnectionLost ||
                    outcome.error.kind == RemoteErrorKind::kCannotConnect)
            << static_cast<int>(outcome.error.kind) << " " << outcome.error.reason;
      }
    }
    // Whatever is under a name of the site is one version of it, whole.
    for (const auto& [name, bytes] : FilesUnder(folder_)) {
      // Temporary upload files and the manifest may be left behind by a cut and are not site
      // files.
      if (name == kManifest || IsUploadTemporaryName(fs::path(name).filename().string()))
        continue;
      const auto old_copy = before.find(name);
      const auto new_copy = after.find(name);
      EXPECT_TRUE((old_copy != before.end() && old_copy->second == bytes) ||
                  (new_copy != after.end() && new_copy->second == bytes))
          << name << " holds " << bytes.size() << " bytes of neither version";
    }

    // The steady connection finishes what the cut publish started.
    PublishOutcome again = PublishTo(*steady);
    ASSERT_EQ(again.status, PublishStatus::kDone) << again.error.reason;
    // Equal, with no temporary file left.
    ASSERT_EQ(Published(), after);
  }
  // A cut that falls after a publish's last request lets it finish, so not every cut counts; at
  // least 13 of 24 must.
  EXPECT_GT(cut, kCuts / 2) << "the line was hardly ever cut in the middle of a publish";
}

}  // namespace
}  // namespace bm
