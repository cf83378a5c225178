/*
 * Turns a Destination into the Remote that reaches it, passing on the user's password sources and
 * key-trust question. It also holds the helpers around publishing: a check that a folder
 * destination does not overlap the output folder once links are resolved, the keyring entry a
 * destination's password is kept under, and the path of this computer's cached manifest.
 */
#include "publish/open_remote.h"

#include <cstdio>

#include "publish/folder_remote.h"
#include "publish/ftp_remote.h"
#include "publish/manifest.h"
#include "publish/sftp_remote.h"
#include "workspace/path.h"

namespace bm {

std::unique_ptr<Remote> OpenRemote(FileSystem& fs, const Destination& destination,
                                   const RemoteAsk& ask, std::string* why) {
  if (destination.kind == DestinationKind::kFolder)
    return std::make_unique<FolderRemote>(fs, destination.path);
  if (destination.kind == DestinationKind::kSftp) {
    SftpOptions options;
    options.storedPassword = ask.storedPassword;
    options.password = ask.password;
    options.trustNewKey = ask.trustNewKey;
    return std::make_unique<SftpRemote>(destination, std::move(options));
  }
  // FTP and FTPS receive both password sources but no key-trust question.
  if (destination.kind == DestinationKind::kFtp || destination.kind == DestinationKind::kFtps) {
    FtpOptions options;
    options.storedPassword = ask.storedPassword;  // none: ~/.netrc may give it
    options.password = ask.password;
    return std::make_unique<FtpRemote>(destination, std::move(options));
  }
  // `why` may be null, in which case nothing is written.
  if (why) *why = "no way to publish there is known";
  return nullptr;
}

namespace {

// The path of `path` with its links followed as far as it exists, the
// rest of it as written.
std::string RealPathOfNew(FileSystem& fs, const std::string& path) {
  std::string existing = LexicallyNormal(path);
  std::string rest;
  // Drops components until one exists, keeping them in `rest`. For example, for
  // "/srv/site/new/out" where only "/srv/site" exists and links to "/data/site", the result is
  // "/data/site/new/out".
  while (existing != "/" && existing != ".") {
    if (std::string real = fs.RealPath(existing); !real.empty())
      return rest.empty() ? real : JoinPath(real, rest);
    const std::string name = FileNameOf(existing);
    rest = rest.empty() ? name : JoinPath(name, rest);
    existing = FolderOf(existing);
  }
  return LexicallyNormal(path);
}

}  // namespace

std::string DestinationClash(FileSystem& fs, const Destination& destination,
                             const std::string& output_folder) {
  if (destination.kind != DestinationKind::kFolder) return {};
  // Both sides are resolved, so neither a link nor a folder not yet made can hide that the
  // destination lies within the output.
  const std::string to = RealPathOfNew(fs, destination.path);
  const std::string from = RealPathOfNew(fs, output_folder);
  if (to == from) return "it is the output folder itself";
  if (IsInsideFolder(to, from)) return "it is inside the output folder";
  return {};
}

KeyringItem KeyringItemFor(const Destination& destination) {
  // Protocol, host, port and user together name the entry, so the same host over SFTP and FTP
  // keeps separate passwords.
  const char* protocol = destination.kind == DestinationKind::kSftp  ? "sftp"
                         : destination.kind == DestinationKind::kFtps ? "ftps"
                         : destination.kind == DestinationKind::kFtp  ? "ftp"
                                                                      : "file";
  return {protocol, destination.host, destination.port, destination.user};
}

PasswordSource PasswordFromKeyring(Keyring& keyring) {
  return [&keyring](const Destination& destination) {
    return keyring.Find(KeyringItemFor(destination), nullptr);
  };
}

std::string ManifestCachePath(const std::string& record_folder, const std::string& destination) {
  if (record_folder.empty()) return {};
  ContentHasher hasher;
  hasher.Add(destination);
  char name[40];
  // Named by the 64-bit XXH3 of the destination text, zero-padded to 16 hex digits, giving each
  // destination text its own file of fixed length.
  std::snprintf(name, sizeof name, "published-%016llx",
                static_cast<unsigned long long>(hasher.Finish()));
  return JoinPath(record_folder, name);
}

}  // namespace bm
