// The Remote a destination is reached through, for the command and the
// window alike.
#ifndef BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_
#define BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "publish/destination.h"
#include "publish/remote.h"
#include "workspace/file_system.h"
#include "workspace/keyring.h"

namespace bm {

/// What a Remote may ask of the user on the way.
struct RemoteAsk {
  /// The password kept for the destination (PasswordFromKeyring), tried
  /// before the user is asked.
  PasswordSource storedPassword;
  /// The password for the destination, asked of the user when no key and
  /// no kept password is accepted; nullopt (or no function) gives up. Used
  /// once and never kept.
  PasswordSource password;
  /// Whether to trust a server's key that no known hosts file has (it is
  /// then added to the user's); no function trusts none.
  std::function<bool(const std::string& host, const std::string& fingerprint)> trustNewKey;
};

/// The Remote of `destination`, or nothing with *why in words when this
/// kind of destination cannot be reached by this version.
std::unique_ptr<Remote> OpenRemote(FileSystem& fs, const Destination& destination,
                                   const RemoteAsk& ask, std::string* why);

/// Why the site in `output_folder` cannot be published to `destination`:
/// a folder that is the output folder or inside it (a publish would make
/// it equal to itself, or copy the site into the site); empty when it can.
std::string DestinationClash(FileSystem& fs, const Destination& destination,
                             const std::string& output_folder);

/// What the keyring keeps `destination`'s password under.
KeyringItem KeyringItemFor(const Destination& destination);

/// The password `keyring` (which must outlive it) keeps for a
/// destination; none when it keeps none or cannot be reached.
PasswordSource PasswordFromKeyring(Keyring& keyring);

/// Where this computer keeps its copy of the manifest of the destination
/// named `destination` (DestinationText), beside the build records in
/// `record_folder`; empty when there is no such folder.
std::string ManifestCachePath(const std::string& record_folder, const std::string& destination);

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_
