#include "live_preview/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace bm {
namespace {

// A listening socket on 127.0.0.1:port, or -1 with errno set.
int Listen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets a restarted preview take its port back while connections of the
  // last one are still in TIME_WAIT; a port someone listens on stays taken.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

int ListeningPort(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  return ntohs(address.sin_port);
}

ErrorOr<LoopbackListener> OpenLoopbackListener(int port, int tries) {
  if (port < 0 || port > 65535) return LivePreviewError::BadPort(port);
  if (port == 0 || tries < 1) tries = 1;
  int last = port;
  for (int i = 0; i < tries && port + i <= 65535; ++i) {
    last = port + i;
    const int fd = Listen(last);
    if (fd >= 0) return LoopbackListener{fd, ListeningPort(fd)};
    if (errno != EADDRINUSE)
      return LivePreviewError::CannotListen(last, std::strerror(errno));
  }
  return LivePreviewError::PortInUse(port, last);
}

}  // namespace bm
