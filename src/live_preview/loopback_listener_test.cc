// The preview's listening socket: which ports it tries, and what it says
// when it gets none, as the kind the command's exit status is chosen from
// and as the words the user reads.
#include "live_preview/loopback_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace bm {
namespace {

using Kind = LivePreviewError::Kind;

// A socket of the test's own listening on 127.0.0.1:`port` (0: any), held
// until the end of the test; -1 when the system would not give it.
class HeldPort {
 public:
  explicit HeldPort(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 1) != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int port() const { return port_; }
  /// Held by the test, or by someone else already: either way taken.
  bool taken() const { return fd_ >= 0 || error_ == EADDRINUSE; }

 private:
  int fd_ = -1;
  int port_ = 0;
  int error_ = 0;
};

TEST(LoopbackListenerTest, ATakenPortIsSkippedOnlyWhenAllowed) {
  HeldPort first(0);
  ASSERT_TRUE(first.taken());
  HeldPort second(first.port() + 1);
  if (!second.taken()) GTEST_SKIP() << "the port after " << first.port() << " cannot be held";

  const struct {
    const char* name;
    int port;
    int tries;
    Kind kind;
    std::string text;
  } cases[] = {
      {"that port only", first.port(), 1, Kind::kPortInUse,
       "port " + std::to_string(first.port()) + " is already in use"},
      {"both taken", first.port(), 2, Kind::kPortInUse,
       "ports " + std::to_string(first.port()) + " to " + std::to_string(first.port() + 1) +
           " are all in use"},
      {"no port number", 65536, 1, Kind::kBadPort,
       "port 65536 is not a port number (0 to 65535)"},
      {"below any port", -1, 3, Kind::kBadPort, "port -1 is not a port number (0 to 65535)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorOr<LoopbackListener> listener = OpenLoopbackListener(c.port, c.tries);
    ASSERT_FALSE(listener) << "listening on " << listener.value().port;
    EXPECT_EQ(listener.error().kind, c.kind);
    EXPECT_EQ(ErrorText(listener.error()), c.text);
  }

  // With room above, the next free port.
  ErrorOr<LoopbackListener> further = OpenLoopbackListener(first.port(), 10);
  ASSERT_TRUE(further) << ErrorText(further.error());
  EXPECT_GT(further.value().port, first.port() + 1);
  ::close(further.value().fd);
}

}  // namespace
}  // namespace bm
