// A destination on a server reached over SSH, its files handled through
// SFTP (libssh). The server is who ~/.ssh/known_hosts says it is, or the
// user is asked (when a caller can ask) before anything is sent; the user
// is who the SSH agent, the key files or a password say.
#ifndef BRINDLEMARK_PUBLISH_SFTP_REMOTE_H_
#define BRINDLEMARK_PUBLISH_SFTP_REMOTE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "publish/destination.h"
#include "publish/remote.h"

namespace bm {

struct SftpOptions {
  /// The folder of the user's SSH files; empty: ~/.ssh. The default key
  /// files (id_ed25519, id_ecdsa, id_rsa) are looked for in it.
  std::string sshDir;
  /// The client configuration (host aliases, user, port); empty: the
  /// sshDir's config, then /etc/ssh/ssh_config.
  std::string configFile;
  /// The user's known hosts; empty: the sshDir's known_hosts.
  std::string knownHostsFile;
  /// The system's known hosts; empty: /etc/ssh/ssh_known_hosts.
  std::string globalKnownHostsFile;
  /// How long connecting, and then waiting on the server, may take.
  int timeoutSeconds = 30;
  /// Asked when the server's key is in no known hosts file: true trusts
  /// it, and it is added to the user's known hosts. None: no new key is
  /// trusted.
  std::function<bool(const std::string& host, const std::string& fingerprint)> trustNewKey;
  /// When no key is accepted: the password kept for the destination (the
  /// keyring), tried first, then the one asked for; nullopt (or no
  /// function) gives up. Each is used once and never kept.
  PasswordSource storedPassword;
  PasswordSource password;
};

class SftpRemote final : public Remote {
 public:
  /// Connects on first use, and stays connected until destroyed.
  SftpRemote(Destination destination, SftpOptions options);
  ~SftpRemote() override;
  SftpRemote(const SftpRemote&) = delete;
  SftpRemote& operator=(const SftpRemote&) = delete;

  /// Connects, checks the server's key and logs in, when not done yet.
  /// When that fails, every call after it fails the same way.
  bool Connect(RemoteError* err);

  bool List(std::vector<RemoteFile>* files, RemoteError* err) override;
  bool Read(const std::string& name, std::string* bytes, RemoteError* err) override;
  bool Write(const std::string& name, const PieceSource& next, RemoteError* err) override;
  bool Rename(const std::string& from, const std::string& to, RemoteError* err) override;
  bool Remove(const std::string& name, RemoteError* err) override;
  /// Looks at each file by itself when that takes fewer requests than a
  /// listing of the folder as large as the last one did.
  bool Look(const std::vector<std::string>& names, std::vector<RemoteFile>* files,
            RemoteError* err) override;

 private:
  struct Connection;

  bool ConnectOnce(RemoteError* err);
  std::string Folder() const;
  std::string PathOf(const std::string& name) const;
  bool Fail(RemoteErrorKind kind, std::string reason, const std::string& path,
            RemoteError* err) const;
  /// Before each SFTP call: forgets the status of the last reply.
  void StartCall();
  /// True, with err and broken_ set, when the connection is gone.
  bool Lost(const std::string& path, RemoteError* err);
  /// Fails as the last SFTP call did.
  bool FailSftp(const std::string& path, RemoteError* err);
  bool CheckHostKey(RemoteError* err);
  bool Authenticate(RemoteError* err);
  bool MakeFolder(const std::string& folder, RemoteError* err);
  bool ListFolder(const std::string& path, const std::string& prefix,
                  std::vector<RemoteFile>* files, RemoteError* err);

  const Destination destination_;
  const SftpOptions options_;
  std::unique_ptr<Connection> connection_;
  /// Set once connecting failed or the connection was lost: every later
  /// call fails the same way rather than reaching a server in an unknown
  /// state.
  std::optional<RemoteError> broken_;
  /// How many files the last listing held.
  std::size_t listed_ = 0;
};

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_SFTP_REMOTE_H_
