// A file system held in memory, for tests and tools: files and folders in a
// map, a record of what was written, removed, made and flushed, and
// switches that make a chosen operation on a chosen path fail with a chosen
// error.
//
// Paths are absolute ("/app/Input/a.txt"); a relative path counts from "/".
// "." and ".." pieces and repeated "/" are taken as the system takes them.
// Links are not modelled; owners are not kept. Errors name the path as the
// caller gave it. Safe to use from several threads at once.
#ifndef BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_
#define BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/file_system.h"

namespace bm {

class MemoryFileSystem : public FileSystem {
 public:
  /// The calls, as faults and the hook name them. kRead is OpenFile (and so
  /// ReadFile), kWrite is CreateFile; kRename is keyed on the new name.
  enum class Op { kStat, kRead, kWrite, kRename, kRemove, kList, kMakeDir, kSync, kLock };

  MemoryFileSystem();

  /// Puts a file at `path`, making the folders on the way.
  void AddFile(const std::string& path, std::string_view bytes);
  /// Makes the folder `path` and the folders on the way.
  void AddDir(const std::string& path);
  /// Gives the file at `path` another modification time, as a touch does,
  /// leaving its bytes alone.
  void Touch(const std::string& path);
  /// Gives the file at `path` the modification time `mtime_ns`, nanoseconds
  /// since 1970 UTC, for what reads a real date from it.
  void SetModified(const std::string& path, std::int64_t mtime_ns);
  /// A read-only file is not writable and refuses removal; a read-only
  /// folder refuses new entries. Both with "Permission denied".
  void SetReadOnly(const std::string& path, bool readOnly = true);
  /// What FilesToKeepOpen answers; many by default.
  void SetFilesToKeepOpen(std::size_t count) { files_to_keep_open_ = count; }

  /// Makes every `op` on exactly `path` fail with the system's error number
  /// `error` (kStat: the path reads as missing).
  void FailOn(Op op, const std::string& path, int error = EIO);
  /// Makes every `op` on a path that matches the wildcard `pattern` ("*"
  /// any run, "?" any one character) fail with `error`: for files whose
  /// names are not known in advance, such as temporary files.
  void FailOnMatch(Op op, const std::string& pattern, int error = EIO);
  /// Takes back every FailOn and FailOnMatch.
  void ClearFaults();
  /// Called before every operation with its path as the map keys it,
  /// outside the lock (a test can slow the file system down, act in the
  /// middle of a run, or note the order of the calls).
  void SetBeforeEach(std::function<void(Op, const std::string&)> hook);

  /// The file's bytes, or nothing when no file is at `path`.
  std::optional<std::string> Contents(const std::string& path) const;
  bool IsDir(const std::string& path) const;
  /// Every file path, in byte order.
  std::vector<std::string> Files() const;
  /// The paths files were created at, and the new names of renames, in order.
  std::vector<std::string> Written() const;
  /// The paths removed, in order.
  std::vector<std::string> Removed() const;
  /// The folders MakeDir made, in order.
  std::vector<std::string> Made() const;
  /// The paths flushed, in order.
  std::vector<std::string> Synced() const;
  /// Forgets what the records above hold so far.
  void ForgetRecords();
  /// The folders held now (LockFolder), in the order they were taken.
  std::vector<std::string> HeldFolders() const;
  /// How many LockFolder calls are waiting for another holder to let go.
  int FolderWaiters() const;

  FileInfo Stat(const std::string& path, bool follow_links = true) override;
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, FileError* err) override;
  bool MakeDir(const std::string& path, FileError* err) override;
  std::unique_ptr<ReadableFile> OpenFile(const std::string& path, bool follow_links,
                                         FileError* err) override;
  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  const NewFileOptions& options, FileError* err) override;
  bool Rename(const std::string& from, const std::string& to, FileError* err) override;
  bool RemoveFile(const std::string& path, FileError* err) override;
  bool Sync(const std::string& path, FileError* err) override;
  std::unique_ptr<FolderLock> LockFolder(const std::string& path, FileError* err) override;
  std::size_t FilesToKeepOpen() override { return files_to_keep_open_; }

  /// `path` as the map keys it: absolute, no "." or "..", no repeated or
  /// trailing "/".
  static std::string Normalize(std::string_view path);

 private:
  struct Node {
    bool dir = false;
    bool readOnly = false;
    std::string bytes;
    std::uint64_t inode = 0;
    std::int64_t mtime = 0;  // a tick of the clock below, or as SetModified set it
  };
  class HeldFolder;

  // Makes the node at `key` a new file (a new inode) modified now. Callers
  // hold the lock.
  Node& NewNode(const std::string& key);
  void MarkFolder(Node& node);  // with mutex_ held

  // Runs the hook and checks the fault switches; false with *err set (for
  // `path` as given) when `op` on `key` is to fail. Takes no lock.
  bool Allowed(Op op, const std::string& key, const std::string& path, FileError* err);
  // The node at `key`, or null. Callers hold the lock.
  const Node* Find(const std::string& key) const;
  static FileInfo InfoOf(const Node& node);

  mutable std::mutex mutex_;
  std::map<std::string, Node> nodes_;
  std::map<std::pair<Op, std::string>, int> faults_;
  std::vector<std::pair<std::pair<Op, std::string>, int>> pattern_faults_;
  std::function<void(Op, const std::string&)> before_each_;
  std::vector<std::string> written_;
  std::vector<std::string> removed_;
  std::vector<std::string> made_;
  std::vector<std::string> synced_;
  std::uint64_t next_inode_ = 1;
  std::size_t files_to_keep_open_ = 1 << 16;
  std::int64_t clock_ = 0;
  std::condition_variable folder_released_;
  std::vector<std::string> held_folders_;
  int folder_waiters_ = 0;
};

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_
