// A desktop keyring of the tests' own: a private D-Bus session bus with
// GNOME Keyring's Secret Service on it, its keyrings in a temporary folder,
// made the session bus of this process. One per process (TestKeyring), as
// GLib keeps its first session bus for the life of the process.
#ifndef BRINDLEMARK_TESTS_SESSION_KEYRING_H_
#define BRINDLEMARK_TESTS_SESSION_KEYRING_H_

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/temp_dir.h"

namespace bm::testing {

class SessionKeyring {
 public:
  explicit SessionKeyring(const TempDir& dir) : dir_(dir) {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0 ||
        access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) {
      why_ = "dbus-daemon and gnome-keyring-daemon (packages dbus-daemon, gnome-keyring) are "
             "not installed";
      return;
    }
    mkdir((dir_ / "run").c_str(), 0700);
    address_ = "unix:path=" + (dir_ / "run/bus");
    // The keyring is made and unlocked with a throwaway password.
    const std::string script =
        "cd '" + dir_.path() + "' && dbus-daemon --session --fork --address='" + address_ +
        "' --print-pid=3 3>bus.pid && HOME='" + dir_.path() + "' XDG_RUNTIME_DIR='" +
        (dir_ / "run") + "' DBUS_SESSION_BUS_ADDRESS='" + address_ +
        "' sh -c 'printf throwaway | gnome-keyring-daemon --unlock --components=secrets "
        "--foreground >keyring.out 2>&1 & echo $! >keyring.pid'";
    if (std::system(script.c_str()) != 0) {
      why_ = "the keyring did not start";
      return;
    }
    // The login keyring is made a moment after the daemon has forked.
    for (int tries = 0; tries < 500 && access((dir_ / ".local/share/keyrings/login.keyring").c_str(),
                                             F_OK) != 0; ++tries)
      usleep(10'000);
    std::ifstream(dir_ / "bus.pid") >> bus_pid_;
    std::ifstream(dir_ / "keyring.pid") >> keyring_pid_;
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_address_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }

  ~SessionKeyring() {
    if (keyring_pid_ > 0) kill(keyring_pid_, SIGTERM);
    if (bus_pid_ > 0) kill(bus_pid_, SIGTERM);
    if (old_address_.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", old_address_.c_str(), 1);
  }

  SessionKeyring(const SessionKeyring&) = delete;
  SessionKeyring& operator=(const SessionKeyring&) = delete;

  /// Why the keyring could not be started; empty when it runs.
  const std::string& why() const { return why_; }
  /// The bus's address, for a process started by the test.
  const std::string& address() const { return address_; }

 private:
  const TempDir& dir_;
  std::string why_;
  std::string address_;
  std::string old_address_;
  pid_t bus_pid_ = -1;
  pid_t keyring_pid_ = -1;
};

/// The process's test keyring, started on first use and stopped at exit.
inline SessionKeyring& TestKeyring() {
  static TempDir dir;
  static SessionKeyring keyring(dir);
  return keyring;
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_SESSION_KEYRING_H_
