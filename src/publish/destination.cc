#include "publish/destination.h"

#include <cctype>

#include "workspace/text.h"

namespace bm {
namespace {

// `text` with "%XX" decoded; nothing when an escape is broken or gives a
// NUL, which no path or name can hold.
bool Decode(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || HexDigitValue(text[i + 1]) < 0 || HexDigitValue(text[i + 2]) < 0)
      return false;
    const char c = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
    if (c == '\0') return false;
    *out += c;
    i += 2;
  }
  return true;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::variant<Destination, std::string> ParseDestination(std::string_view address) {
  Destination d;
  if (address.empty()) return std::string("no destination is set");
  if (address.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return std::string("the destination holds a line break or a NUL");
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos) {
    // A folder, as the system spells it.
    d.path = std::string(address);
    return d;
  }
  const std::string scheme = Lower(address.substr(0, colon));
  std::string_view rest = address.substr(colon + 3);
  if (scheme == "file") {
    if (!rest.starts_with('/'))
      return std::string("a file:// address names a folder of this computer: file:///path");
    if (!Decode(rest, &d.path)) return std::string("the folder's path has a broken %-escape");
    return d;
  }
  if (scheme == "sftp")
    d.kind = DestinationKind::kSftp;
  else if (scheme == "ftp")
    d.kind = DestinationKind::kFtp;
  else if (scheme == "ftps")
    d.kind = DestinationKind::kFtps;
  else
    return "\"" + std::string(address.substr(0, colon)) +
           "\" is no way to publish: use sftp://, ftp://, ftps:// or a folder";
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, at);
    if (user.find(':') != std::string_view::npos)
      return std::string(
          "the address holds a password, which is never kept with the project: leave it out, "
          "and give it when publishing");
    if (!Decode(user, &d.user)) return std::string("the user name has a broken %-escape");
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::string("the host's \"[\" is never closed");
    d.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':'))
      return std::string("the host is followed by something that is no port");
    if (!after.empty()) port = after.substr(1);
  } else {
    const std::size_t port_colon = authority.rfind(':');
    d.host = std::string(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) port = authority.substr(port_colon + 1);
  }
  if (d.host.empty()) return std::string("the address names no host");
  for (const char c : d.host)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '@')
      return "\"" + d.host + "\" is no host name";
  if (!port.empty()) {
    int number = 0;
    for (const char c : port) {
      if (c < '0' || c > '9' || number > 65535)
        return "the port \"" + std::string(port) + "\" is no number";
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535)
      return "the port must be from 1 to 65535, not " + std::string(port);
    d.port = number;
  }
  if (!Decode(path, &d.path)) return std::string("the path has a broken %-escape");
  return d;
}

std::string DestinationText(const Destination& destination) {
  if (destination.kind == DestinationKind::kFolder) return destination.path;
  std::string text = destination.kind == DestinationKind::kSftp  ? "sftp://"
                     : destination.kind == DestinationKind::kFtp ? "ftp://"
                                                                  : "ftps://";
  if (!destination.user.empty()) text += destination.user + "@";
  text += destination.host.find(':') != std::string::npos ? "[" + destination.host + "]"
                                                          : destination.host;
  if (destination.port != 0) text += ":" + std::to_string(destination.port);
  text += destination.path;
  return text;
}

}  // namespace bm
