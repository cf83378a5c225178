// The program's one seam to the operating system's files and folders.
//
// Every file operation of the core goes through the FileSystem it is handed,
// so tests can hand in an in-memory one (memory_file_system.h) that makes
// chosen calls fail (a full disk, a read-only folder) and check that
// nothing is lost. The interface holds the basic calls only; what the
// program builds from them (replacing a file whole, finding names without
// regard to case) is written once above it (replace_file.h, file_helpers.h).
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

/// What kind of failure a file operation met, for callers to branch on.
enum class FileErrorKind {
  kNotFound,      // nothing at the path, or a folder on the way is missing
  kExists,        // something is at the path already
  kNotAFolder,    // a name on the way is a file, not a folder
  kNoSpace,       // the disk, or the user's share of it, is full
  kNoPermission,  // the system does not allow it
  kOther,
};

/// A failed file operation: its kind, the path it was about, and the
/// system's reason in its own words ("No such file or directory").
struct FileError {
  FileErrorKind kind = FileErrorKind::kOther;
  std::string path = {};
  std::string reason = {};

  bool operator==(const FileError&) const = default;
};

/// The error the system's error number `error` means for `path`. The one
/// place where error numbers become kinds and reasons.
FileError PosixError(std::string path, int error);

enum class FileKind { kMissing, kFile, kDirectory, kOther };

/// What is at a path.
struct FileInfo {
  FileKind kind = FileKind::kMissing;
  /// A symbolic link, seen when links are not followed (kind is then kOther).
  bool link = false;
  /// What the link holds, as written in it.
  std::string linkTarget;
  std::uint64_t size = 0;  // of a file
  unsigned mode = 0;       // permission bits
  unsigned owner = 0;      // user id
  unsigned group = 0;      // group id
  /// Which file this is and which version of it: the device and inode name
  /// the file whatever path reaches it; the modification time (nanoseconds
  /// since 1970, UTC) changes with its bytes.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t mtimeNs = 0;
  /// This process may write the file in place (Stat only; false for a link).
  bool writable = false;
};

/// One entry of a folder listing.
struct DirEntry {
  std::string name;
  FileKind kind = FileKind::kOther;  // after following a link; kOther for a broken one
};

/// A file open for reading; closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// What the open file is (not `writable`).
  virtual FileInfo Info() = 0;
  /// Reads up to `size` bytes into `buffer`; *count is 0 at the end of the
  /// file. False with *err set on failure.
  virtual bool Read(char* buffer, std::size_t size, std::size_t* count, FileError* err) = 0;
  /// Goes back to the start of the file, to read it again; false (with
  /// *err) when it cannot.
  virtual bool Rewind(FileError* err) = 0;
};

/// A hold on a folder that keeps other holders out until it is destroyed.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

/// How CreateFile makes a new file.
struct NewFileOptions {
  /// Permission bits; the system's default for a new file when not given.
  std::optional<unsigned> mode;
  /// Owner and group, given together. A user who may not give the file
  /// away keeps it as their own: that refusal is no failure.
  std::optional<unsigned> owner;
  std::optional<unsigned> group;
  /// When given, set to the new file as Identify sees it once written,
  /// taken from the open file rather than by a look at its path.
  FileInfo* written = nullptr;
};

/// Many looks at the files of one folder, as FileSystem::Identify takes
/// them. On the disk each look starts from the folder, found once, rather
/// than walking the whole path again. Safe to use from several threads.
class FolderLooks {
 public:
  virtual ~FolderLooks() = default;
  /// FileSystem::Identify of the entry `name` of the folder.
  virtual FileInfo Identify(const std::string& name, bool follow_links = true) = 0;
};

/// Told, as a copy goes on, how many more bytes it has copied.
using CopyProgress = std::function<void(std::uint64_t bytes)>;

/// The bytes of a new file, handed over a piece at a time: each call gives
/// the next piece, valid until the next call, and an empty piece ends the
/// file.
using PieceSource = std::function<std::string_view()>;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// What is at `path`, following links unless `follow_links` is false;
  /// kind kMissing when nothing is there or it cannot be examined.
  virtual FileInfo Stat(const std::string& path, bool follow_links = true) = 0;
  /// Stat without `writable` (left false), which can cost a second look at
  /// the path: enough for a file's identity or stamp.
  virtual FileInfo Identify(const std::string& path, bool follow_links = true) {
    return Stat(path, follow_links);
  }
  /// Looks at entries of the folder `folder`: made for a few thousand looks
  /// in one go, and to be let go after them (a folder removed and made
  /// again in the meantime is not the one it looks in).
  virtual std::unique_ptr<FolderLooks> LookIn(const std::string& folder);
  /// The entries of `dir` without "." and "..", in no particular order.
  virtual bool ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                       FileError* err) = 0;
  /// Hands each entry ListDir would give to `each` as it is found, keeping
  /// none: for a folder of many thousands whose names are looked at once.
  virtual bool ForEachEntry(const std::string& dir,
                            const std::function<void(const DirEntry& entry)>& each,
                            FileError* err);
  /// Creates one folder; its parent must exist.
  virtual bool MakeDir(const std::string& path, FileError* err) = 0;
  /// Opens the file at `path` for reading; nothing (with *err) on failure.
  /// With `follow_links` false a link is refused (kind kOther).
  virtual std::unique_ptr<ReadableFile> OpenFile(const std::string& path, bool follow_links,
                                                 FileError* err) = 0;
  /// Creates a new file at `path` holding the pieces, one after another.
  /// Fails (kExists) when anything is at `path` already, a link included,
  /// which is never followed. A failure leaves nothing this call made.
  virtual bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                          const NewFileOptions& options, FileError* err) = 0;
  /// CreateFile with the pieces made as they are written, so a large file
  /// is never whole in memory (on the disk; elsewhere they may be gathered
  /// first).
  virtual bool CreateFileFrom(const std::string& path, const PieceSource& next,
                              const NewFileOptions& options, FileError* err);
  /// Creates a new file at `path` (as CreateFile, refusing anything there)
  /// holding the bytes of the file `source` (links followed), a part at a
  /// time: on the disk the file system's own copy where it has one (a
  /// clone that shares the blocks until either file changes), never a
  /// link. `progress`, when given, hears of the bytes as they are copied.
  /// An error reading the source names the source.
  virtual bool CreateFileCopy(const std::string& path, const std::string& source,
                              const NewFileOptions& options, const CopyProgress& progress,
                              FileError* err);
  /// The path of what `path` names, with every link on the way followed
  /// and no "." or ".." left; empty when nothing is there. Where links are
  /// not known, `path` made absolute and plain.
  virtual std::string RealPath(const std::string& path);
  /// Renames the entry `from` to `to` in one step, replacing whatever entry
  /// is at `to` itself (a link at `to` is replaced, not followed).
  virtual bool Rename(const std::string& from, const std::string& to, FileError* err) = 0;
  /// Removes one file or link (not a folder).
  virtual bool RemoveFile(const std::string& path, FileError* err) = 0;
  /// Flushes the file or folder at `path` to the disk. A folder on a file
  /// system that has no way to flush folders counts as flushed.
  virtual bool Sync(const std::string& path, FileError* err) = 0;
  /// Waits until no other holder (in this process or another) holds the
  /// folder `path`, then holds it until the lock is destroyed; nothing
  /// (with *err) when the folder cannot be held.
  virtual std::unique_ptr<FolderLock> LockFolder(const std::string& path, FileError* err) = 0;
  /// How many files a caller may hold open at once to read them again
  /// later: opening a file costs more than going back to its start. On the
  /// disk, what the process's limit leaves once room is kept for all else.
  virtual std::size_t FilesToKeepOpen() { return 0; }

  /// The whole file at `path` (links followed), read through OpenFile.
  bool ReadFile(const std::string& path, std::string* contents, FileError* err);
};

/// The operating system's file system.
FileSystem& RealFileSystem();

/// Lets the process hold as many open files as the system allows it (the
/// limit a user may raise without privileges), so that RealFileSystem's
/// FilesToKeepOpen has room to give. For a program's start.
void RaiseOpenFileLimit();

/// Flushes an open file or folder to the disk, as fsync does: 0, or -1 with
/// errno set.
using SyncFunction = std::function<int(int fd)>;
/// The operating system's file system, flushing through `sync` instead of
/// fsync, so a test can see what Sync flushes on the disk and when.
std::unique_ptr<FileSystem> RealFileSystemSyncingWith(SyncFunction sync);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_FILE_SYSTEM_H_
