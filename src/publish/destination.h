// Where a site is published: a project's PublishTo address, read into its
// parts. "sftp://user@host:port/path", "ftp://…", "ftps://…" (TLS asked
// for at once, on the plain port), or a local or mounted folder ("/srv/www"
// or "file:///srv/www"). A password never belongs in it.
#ifndef BRINDLEMARK_PUBLISH_DESTINATION_H_
#define BRINDLEMARK_PUBLISH_DESTINATION_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace bm {

enum class DestinationKind { kFolder, kSftp, kFtp, kFtps };

struct Destination {
  DestinationKind kind = DestinationKind::kFolder;
  std::string user;  // empty: the one the system gives (~/.ssh/config, the login)
  std::string host;  // without brackets around an IPv6 address
  int port = 0;      // 0: the protocol's own
  /// The folder the site goes into: on the server, an absolute path ("/"
  /// when the address has none); a folder's path otherwise.
  std::string path;

  bool operator==(const Destination&) const = default;
};

/// The destination `address` names, or why it names none (in words, for
/// the user: an unknown scheme, no host, a password in it, a bad port).
std::variant<Destination, std::string> ParseDestination(std::string_view address);

/// Gives the password for a destination's user, or nothing when it has
/// none to give. The caller wipes it (WipePassword) once used.
using PasswordSource = std::function<std::optional<std::string>(const Destination&)>;

/// The destination as the user reads it in messages: its address without
/// anything secret ("sftp://me@example.org:2222/var/www").
std::string DestinationText(const Destination& destination);

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_DESTINATION_H_
