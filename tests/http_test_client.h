// A raw HTTP/1.1 client for the preview's tests: it sends exactly the bytes
// a test writes (a bad path, a wrong Host, two requests at once) and reads
// the answers off the socket. Every read gives up after a few seconds, so a
// server that hangs fails a test instead of stopping it.
#ifndef BRINDLEMARK_TESTS_HTTP_TEST_CLIENT_H_
#define BRINDLEMARK_TESTS_HTTP_TEST_CLIENT_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace bm::testing {

struct HttpResponse {
  int status = 0;  // 0: the connection closed without an answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class HttpConnection {
 public:
  explicit HttpConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~HttpConnection() { Close(); }
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool Send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return bytes.empty();
  }

  /// Reads one response; for the answer to a HEAD request pass `head`, as
  /// it has headers only.
  HttpResponse Read(bool head = false) {
    HttpResponse response;
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill()) return response;
    const std::string head_text = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);
    std::size_t line_end = head_text.find("\r\n");
    const std::string status_line = head_text.substr(0, line_end);
    if (status_line.size() < 12 || !status_line.starts_with("HTTP/1.")) return response;
    response.status = std::atoi(status_line.c_str() + 9);
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head_text.find("\r\n", start);
      const std::string line = head_text.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      response.headers[name] = line.substr(value);
    }
    if (head) return response;
    if (response.header("transfer-encoding") == "chunked") {
      for (;;) {
        std::size_t size_end;
        while ((size_end = buffer_.find("\r\n")) == std::string::npos)
          if (!Fill()) return response;
        const std::size_t size = std::strtoul(buffer_.c_str(), nullptr, 16);
        while (buffer_.size() < size_end + 2 + size + 2)
          if (!Fill()) return response;
        response.body += buffer_.substr(size_end + 2, size);
        buffer_.erase(0, size_end + 2 + size + 2);
        if (size == 0) return response;
      }
    }
    if (response.headers.count("content-length")) {
      const std::size_t size = std::strtoul(response.header("content-length").c_str(), nullptr, 10);
      while (buffer_.size() < size)
        if (!Fill()) break;
      response.body = buffer_.substr(0, size);
      buffer_.erase(0, response.body.size());
      return response;
    }
    while (Fill()) {
    }
    response.body.swap(buffer_);
    return response;
  }

  /// Reads until the bytes received (and not taken by Read) hold `text`;
  /// returns them up to and including it, or "" when it did not come.
  std::string ReadUntil(std::string_view text) {
    std::size_t at;
    while ((at = buffer_.find(text)) == std::string::npos)
      if (!Fill()) return {};
    std::string taken = buffer_.substr(0, at + text.size());
    buffer_.erase(0, taken.size());
    return taken;
  }

  /// True when the server closed the connection (nothing more to read).
  bool ClosedByServer() {
    while (Fill()) {
    }
    return closed_;
  }

  /// True when bytes arrive within `wait` (or were received already).
  bool Readable(std::chrono::milliseconds wait) {
    if (!buffer_.empty()) return true;
    pollfd ready = {fd_, POLLIN, 0};
    return fd_ >= 0 && ::poll(&ready, 1, static_cast<int>(wait.count())) > 0;
  }

  std::string& buffer() { return buffer_; }

 private:
  // Appends what arrives within the time limit; false at its end or on
  // end of stream.
  bool Fill() {
    if (fd_ < 0) return false;
    pollfd wait = {fd_, POLLIN, 0};
    if (::poll(&wait, 1, kTimeoutMs) <= 0) return false;
    char chunk[16 * 1024];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  static constexpr int kTimeoutMs = 5000;
  int fd_ = -1;
  bool closed_ = false;
  std::string buffer_;
};

/// A request for `target` with the Host header a browser would send.
inline std::string Get(std::string_view target, int port, std::string_view method = "GET") {
  return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
         std::to_string(port) + "\r\n\r\n";
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_HTTP_TEST_CLIENT_H_
