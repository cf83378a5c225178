// The FTP server the publishing tests talk to: tests/ftp/ftp_server.py
// (pyftpdlib) on a free loopback port, started by the test and stopped with
// it. Users: "web", who may do anything in the home folder, and "reader",
// who may only look, both with the password kFtpPassword.
#ifndef BRINDLEMARK_TESTS_FTP_SERVER_H_
#define BRINDLEMARK_TESTS_FTP_SERVER_H_

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "tests/wait_until.h"

extern char** environ;

namespace bm::testing {

inline constexpr char kFtpPassword[] = "correct horse";
inline constexpr char kFtpPython[] = "/usr/bin/python3";
inline const std::string kFtpServerScript =
    std::string(BRINDLEMARK_SOURCE_DIR) + "/tests/ftp/ftp_server.py";

/// Whether the server can run here: pyftpdlib, and pyOpenSSL for FTPS.
inline bool HasPyftpdlib() {
  return RunTool(std::string(kFtpPython) + " -c 'import pyftpdlib, OpenSSL'").exitCode == 0;
}

/// The whole file at `path`; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pyftpdlib server on 127.0.0.1, stopped with the object. `home` is the
// folder the users see as "/". With TLS, its certificate (for
// `certificate_name`) is written to `folder`/cert/cert.pem.
class FtpServer {
 public:
  FtpServer(const TempDir& folder, bool tls, const std::string& certificate_name = "127.0.0.1")
      : home_(folder / "home"), log_(folder / "server.log") {
    using namespace std::chrono_literals;
    std::filesystem::create_directories(home_);
    const std::string port_file = folder / "port";
    std::vector<std::string> args = {kFtpPython, kFtpServerScript, "--home", home_, "--password",
                                     kFtpPassword, "--port-file", port_file, "--quota", "1000000"};
    if (tls)
      for (const std::string& arg :
           {std::string("--tls"), std::string("--cert-dir"), folder / "cert",
            std::string("--cert-name"), certificate_name})
        args.push_back(arg);
    pid_ = Spawn(args, log_);
    if (pid_ <= 0) return;
    if (!WaitUntil([&] { return std::filesystem::exists(port_file); }, 20s, 10ms)) return;
    port_ = std::stoi(ReadWholeFile(port_file));
  }
  ~FtpServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  /// The port it listens on; 0 when it did not start (its log says why).
  int port() const { return port_; }
  const std::string& home() const { return home_; }
  std::string Log() const { return ReadWholeFile(log_); }

  /// Starts `args` with no input, its output and errors into `log`: its
  /// process id, or -1.
  static pid_t Spawn(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

 private:
  std::string home_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_FTP_SERVER_H_
