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

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  return ntohs(address.sin_port);
}

}  // namespace

int OpenLoopbackListener(int port, int tries, int* bound_port, std::string* error) {
  if (port < 0 || port > 65535) {
    *error = "port " + std::to_string(port) + " is not a port number (0 to 65535)";
    return -1;
  }
  if (port == 0 || tries < 1) tries = 1;
  int last = port;
  for (int i = 0; i < tries && port + i <= 65535; ++i) {
    last = port + i;
    const int fd = Listen(last);
    if (fd >= 0) {
      *bound_port = PortOf(fd);
      return fd;
    }
    if (errno != EADDRINUSE) {
      *error = "cannot listen on 127.0.0.1 port " + std::to_string(last) + ": " +
               std::strerror(errno);
      return -1;
    }
  }
  *error = last == port ? "port " + std::to_string(port) + " is already in use"
                        : "ports " + std::to_string(port) + " to " + std::to_string(last) +
                              " are all in use";
  return -1;
}

}  // namespace bm
