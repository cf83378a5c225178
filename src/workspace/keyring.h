// Passwords kept in the desktop's keyring: the Secret Service (GNOME
// Keyring, KWallet and others) through libsecret, so the command and the
// window find the same ones. A password is never written anywhere else.
#ifndef BRINDLEMARK_WORKSPACE_KEYRING_H_
#define BRINDLEMARK_WORKSPACE_KEYRING_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

/// What a kept password is for: a user on a server, through a protocol.
struct KeyringItem {
  std::string protocol;  // "sftp", "ftp", "ftps"
  std::string host;
  int port = 0;          // 0: the protocol's own
  std::string user;      // may be empty: the login the system gives

  bool operator==(const KeyringItem&) const = default;
};

class Keyring {
 public:
  virtual ~Keyring() = default;

  /// The password kept for `item`; nothing when none is kept or the
  /// keyring cannot be reached (then *why, when given, says why in words;
  /// it stays empty when there simply is none).
  virtual std::optional<std::string> Find(const KeyringItem& item, std::string* why) = 0;

  /// Keeps `password` for `item` (replacing one kept before), shown in the
  /// keyring's own tools as `label`; false with *why when it cannot.
  virtual bool Store(const KeyringItem& item, std::string_view label, std::string_view password,
                     std::string* why) = 0;

  /// Forgets the password kept for `item`; true when none is kept now.
  virtual bool Forget(const KeyringItem& item, std::string* why) = 0;
};

/// The desktop's keyring (the Secret Service on the session's D-Bus).
std::unique_ptr<Keyring> DesktopKeyring();

/// Overwrites a password's bytes before its memory is given back.
void WipePassword(std::string& password);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_KEYRING_H_
