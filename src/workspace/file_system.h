// The program's one seam to the operating system's files and folders.
//
// Every file operation of the core goes through the FileSystem it is handed,
// so tests can hand in an in-memory one (memory_file_system.h) that makes
// chosen calls fail (a full disk, a read-only folder) and check that
// nothing is lost.
#ifndef BRINDLEMARK_WORKSPACE_FILE_SYSTEM_H_
#define BRINDLEMARK_WORKSPACE_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

/// Attribute bits of a folder entry, as the rest of the program knows them.
enum Attribute : unsigned {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32,       // an ordinary file
  kAttrReparsePoint = 1024 // a symbolic link: never followed by listings
};

struct DirEntry {
  std::string name;
  bool is_directory = false;  // after following a link
  bool is_file = false;       // a regular file, after following a link
};

class FileSystem {
 public:
  enum class Kind { kMissing, kFile, kDirectory, kOther };

  /// What one folder entry is in itself (a link is not followed).
  struct Entry {
    Kind kind = Kind::kMissing;  // kOther for a link, whatever it points at
    bool link = false;
    std::uint64_t size = 0;  // of a file
    unsigned mode = 0;       // permission bits
    bool writable = false;   // the user may write the file in place
    bool same = false;       // a file holding exactly the expected bytes
  };

  virtual ~FileSystem() = default;

  /// What is at `path` (links followed); kMissing when nothing or unreachable.
  virtual Kind Stat(const std::string& path) = 0;
  /// The attribute word of `path` (links not followed). False when the entry
  /// cannot be examined.
  virtual bool Attributes(const std::string& path, unsigned* attributes) = 0;
  /// The entries of `dir` without "." and "..", in no particular order.
  /// False with *err set when the folder cannot be listed.
  virtual bool ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                       std::string* err) = 0;
  /// Creates one folder; its parent must exist. False when it was not made.
  virtual bool MakeDir(const std::string& path) = 0;
  /// Reads the whole file. False with *err set (the system's reason) on failure.
  virtual bool ReadFile(const std::string& path, std::string* contents, std::string* err) = 0;
  /// Creates or truncates `path` and writes `contents`.
  virtual bool WriteFile(const std::string& path, std::string_view contents,
                         std::string* err) = 0;
  /// As WriteFile with the contents given as pieces, written one after
  /// another, so a large file need not be joined in memory first. By default
  /// joins them and calls WriteFile (so a wrapper that breaks WriteFile
  /// breaks this too).
  virtual bool WriteFilePieces(const std::string& path, std::span<const std::string_view> pieces,
                               std::string* err);
  /// Writes `contents` to a temporary file beside `path` and renames it over
  /// `path` once complete: a failure leaves any old file whole. A true answer
  /// means the new file is on the disk, its folder entry too. False when the
  /// folder could not be flushed after the rename, though the new file may
  /// then stand already.
  virtual bool ReplaceFile(const std::string& path, std::string_view contents,
                           std::string* err) = 0;
  /// The entry at `path` itself, links not followed; kind kMissing when
  /// nothing is there or it cannot be examined. With `expected`, a file is
  /// also compared with those pieces, one after another (`same`), read a
  /// part at a time so a large file is never held whole; `writable` is then
  /// found only when it differs.
  virtual Entry Inspect(const std::string& path,
                        const std::span<const std::string_view>* expected = nullptr) = 0;

  /// Creates a new file at `path` holding the pieces, one after another,
  /// with the permission bits `mode` when given. Fails when anything is at
  /// `path` already (a link included, which is never followed). A failure
  /// leaves nothing this call created behind.
  virtual bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                          std::optional<unsigned> mode, std::string* err) = 0;
  /// Renames the entry `from` to `to`, in one step, replacing whatever
  /// entry is at `to` itself (a link at `to` is replaced, not followed).
  virtual bool Rename(const std::string& from, const std::string& to, std::string* err) = 0;
  /// Removes one file (not a folder).
  virtual bool RemoveFile(const std::string& path, std::string* err) = 0;
};

/// The operating system's file system.
FileSystem& RealFileSystem();

/// Flushes an open file or folder to the disk, as fsync does: 0, or -1 with
/// errno set.
using SyncFunction = std::function<int(int fd)>;
/// The operating system's file system, flushing through `sync` instead of
/// fsync, so a test can see what a replace makes durable and when.
std::unique_ptr<FileSystem> RealFileSystemSyncingWith(SyncFunction sync);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_FILE_SYSTEM_H_
