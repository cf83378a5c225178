// What the window knows of logging in to where a site is published: the
// address's user, shown in a field of its own, a password kept in memory
// for this window's publishes, and the question about a server's new key;
// and how far a publish is, in words.
#ifndef BRINDLEMARK_UI_PUBLISH_LOGIN_H_
#define BRINDLEMARK_UI_PUBLISH_LOGIN_H_

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "publish/publisher.h"
#include "window_services/window_system.h"

namespace bm {

/// An address and its user, apart.
struct AddressAndUser {
  QString address;  // without "user@"
  QString user;     // its %-escapes decoded
};

/// The user `address` names, and the address without it. An address that
/// names no server, or that cannot be read, is left whole, with no user.
AddressAndUser SplitUser(const QString& address);

/// `address` with `user` as its user, in place of one it names (escaped
/// as an address needs). An empty `user` leaves the address as it is, and
/// so does an address that names no server or cannot be read.
QString JoinUser(const QString& address, const QString& user);

/// The UTF-8 bytes of a typed password; `typed` is overwritten, and so is
/// every copy made on the way.
std::string TakePassword(QString& typed);

/// A password kept in memory for the publishes to one destination (as its
/// project names it), and wiped when forgotten or gone.
class KeptPassword {
 public:
  KeptPassword() = default;
  ~KeptPassword() { Forget(); }
  KeptPassword(const KeptPassword&) = delete;
  KeptPassword& operator=(const KeptPassword&) = delete;

  /// Keeps `password` for `destination`, the one before it wiped.
  void Keep(const std::string& destination, const std::string& password);
  /// The password kept for `destination`; nothing for another.
  std::optional<std::string> For(const std::string& destination) const;
  /// Wipes the password unless it is kept for `destination`.
  void ForgetUnlessFor(const std::string& destination);
  void Forget();

 private:
  std::optional<std::string> destination_;
  std::string password_;
};

/// The question whether to trust the server `host`, whose key (its
/// `fingerprint`, "SHA256:…") no known hosts file has: Yes or No, No the
/// default.
MessageRequest TrustKeyQuestion(const std::string& host, const std::string& fingerprint);

/// How far a publish is, in words: "Publishing: 12 of 40 files, 1.2 MB of
/// 3.4 MB", then shorter ways of saying it for less room, the shortest last.
QStringList PublishProgressTexts(const PublishProgress& progress);

}  // namespace bm

#endif  // BRINDLEMARK_UI_PUBLISH_LOGIN_H_
