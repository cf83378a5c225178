// A destination on an FTP server, spoken to through libcurl: plain FTP, or
// FTPS with TLS asked for at once on the plain port (AUTH TLS) and required
// for the login and every transfer. The server's certificate is always
// checked, and its name, against the system's trust store, or the file or
// folder SSL_CERT_FILE and SSL_CERT_DIR name, as OpenSSL's own tools take
// them. One connection is kept and used again from one call to the next.
//
// The site's folder is the destination's path, from the server's root (a
// server that keeps each user in a folder of their own shows it as "/").
// Folders are listed with MLSD, whose lines ParseMlsdLine reads.
#ifndef BRINDLEMARK_PUBLISH_FTP_REMOTE_H_
#define BRINDLEMARK_PUBLISH_FTP_REMOTE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/destination.h"
#include "publish/remote.h"

namespace bm {

enum class MlsdKind { kFile, kFolder, kOther };

/// What one line of an MLSD listing says of one name in the folder.
struct MlsdEntry {
  std::string name;
  MlsdKind kind = MlsdKind::kOther;  // kOther: the folder itself, its parent, a link, a device…
  std::uint64_t size = 0;            // 0 when not given
  std::int64_t time = 0;             // modified, in seconds since 1970 (UTC); 0 when not given
};

/// Reads one line of an MLSD listing ("type=file;size=12;modify=20240102030405; a b.html",
/// its line break left off): facts, each "name=value;", one space, the name. Nothing when
/// the line is not one, when a fact the program uses (type, size, modify) has a value that
/// is none, or when the name is none a file can have in a folder ("", ".", "..", a "/").
std::optional<MlsdEntry> ParseMlsdLine(std::string_view line);

/// The entries of a whole MLSD listing, lines ended by "\r\n" or "\n"; lines it cannot
/// read are left out.
std::vector<MlsdEntry> ParseMlsdListing(std::string_view listing);

struct FtpOptions {
  /// The password kept for the destination (the keyring), asked before
  /// the first login without asking the user; none: the netrc file's.
  PasswordSource storedPassword = {};
  /// Asked once when the server refuses the login without it (or with
  /// the kept one); none: the refusal stands.
  PasswordSource password = {};
  /// The netrc file that holds passwords; empty: ~/.netrc.
  std::string netrcFile = {};
  /// A server that does not answer a connection within this long cannot be reached.
  int connectSeconds = 30;
  /// A connection that moves no byte for this long is taken as lost.
  int stallSeconds = 60;
};

struct FtpRequest;

class FtpRemote final : public Remote {
 public:
  /// `destination` is of kind kFtp or kFtps.
  FtpRemote(Destination destination, FtpOptions options);
  ~FtpRemote() override;
  FtpRemote(const FtpRemote&) = delete;
  FtpRemote& operator=(const FtpRemote&) = delete;

  bool List(std::vector<RemoteFile>* files, RemoteError* err) override;
  bool Read(const std::string& name, std::string* bytes, RemoteError* err) override;
  bool Write(const std::string& name, const PieceSource& next, RemoteError* err) override;
  bool Rename(const std::string& from, const std::string& to, RemoteError* err) override;
  bool Remove(const std::string& name, RemoteError* err) override;

 private:
  struct Connection;

  std::string UrlOf(std::string_view name) const;
  // Gives libcurl the password `source` gives; false when it gives none.
  bool UsePassword(const PasswordSource& source);
  bool Perform(FtpRequest& request, RemoteError* err);
  bool Refuse(RemoteErrorKind kind, std::string reason, const std::string& name,
              RemoteError* err) const;

  const Destination destination_;
  const FtpOptions options_;
  std::string base_url_;  // the site's folder, ending in "/"
  std::unique_ptr<Connection> connection_;
};

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_FTP_REMOTE_H_
