// The server side of a publish: a folder somewhere (a server reached over
// SFTP or FTP, or a local or mounted folder) that files are put into,
// renamed in, and removed from. Each kind of destination is one Remote;
// the publisher (publisher.h) decides what to send, in which order, and
// never trusts a Remote to do more than it is asked.
#ifndef BRINDLEMARK_PUBLISH_REMOTE_H_
#define BRINDLEMARK_PUBLISH_REMOTE_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/file_system.h"

namespace bm {

/// Why a remote operation failed, for callers to branch on.
enum class RemoteErrorKind {
  kCannotConnect,
  kHostKeyUnknown,    // the server's key is in no known_hosts file
  kHostKeyChanged,    // the server's key is another than the one known
  kAuthenticationFailed,
  kPermissionDenied,
  kDiskFull,
  kConnectionLost,
  kNotFound,          // nothing of that name
  kExists,            // a rename found its target there and would not replace it
  kOther,
};

struct RemoteError {
  RemoteErrorKind kind = RemoteErrorKind::kOther;
  std::string host;    // the server, or the folder, it is about
  std::string reason;  // in words: the server's or the system's
  std::string path = {};  // the file it is about, when one

  bool operator==(const RemoteError&) const = default;
};

/// A file the server holds.
struct RemoteFile {
  std::string name;        // under the site's folder, "/" between folders
  std::uint64_t size = 0;
  /// Its modification time as the server gives it (seconds, or finer),
  /// only ever compared with an earlier listing's; 0 when not known.
  std::int64_t time = 0;

  bool operator==(const RemoteFile&) const = default;
};

class Remote {
 public:
  virtual ~Remote() = default;

  /// Every file under the site's folder, in its subfolders too, in no
  /// particular order. A folder that does not exist yet lists as empty.
  virtual bool List(std::vector<RemoteFile>* files, RemoteError* err) = 0;
  /// The whole file `name`; kNotFound when there is none.
  virtual bool Read(const std::string& name, std::string* bytes, RemoteError* err) = 0;
  /// Puts the bytes `next` gives at `name`, making the folders on the way,
  /// and replacing what is there. The publisher puts only temporary names.
  virtual bool Write(const std::string& name, const PieceSource& next, RemoteError* err) = 0;
  /// Renames `from` to `to` in one step, replacing `to`; kExists when the
  /// server will not replace a file by a rename.
  virtual bool Rename(const std::string& from, const std::string& to, RemoteError* err) = 0;
  /// Removes the file `name`; kNotFound when it is not there.
  virtual bool Remove(const std::string& name, RemoteError* err) = 0;
  /// The files of the given names, as List gives them; those not there are
  /// left out. By default picked from a whole listing; a destination that
  /// can look at a few files for less asks only about them.
  virtual bool Look(const std::vector<std::string>& names, std::vector<RemoteFile>* files,
                    RemoteError* err) {
    if (!List(files, err)) return false;
    const std::set<std::string_view> wanted(names.begin(), names.end());
    std::erase_if(*files, [&](const RemoteFile& file) { return !wanted.contains(file.name); });
    return true;
  }
};

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_REMOTE_H_
