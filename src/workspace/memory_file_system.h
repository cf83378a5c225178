// A file system held in memory, for tests and tools: files and folders in a
// map, a record of what was written and removed, and switches that make a
// chosen operation on a chosen path fail with a chosen reason.
//
// Paths are absolute ("/app/Input/a.txt"); a relative path counts from "/".
// "." and ".." pieces and repeated "/" are taken as the system takes them.
// Links are not modelled. Safe to use from several threads at once.
#ifndef BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_
#define BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/file_system.h"

namespace bm {

class MemoryFileSystem : public FileSystem {
 public:
  // kStat covers Stat, Attributes and Inspect; kWrite covers WriteFile and
  // CreateFile; kRename is keyed on the new name.
  enum class Op { kStat, kRead, kWrite, kReplace, kRemove, kList, kMakeDir, kRename };

  MemoryFileSystem();

  /// Puts a file at `path`, making the folders on the way.
  void AddFile(const std::string& path, std::string_view bytes);
  /// Makes the folder `path` and the folders on the way.
  void AddDir(const std::string& path);
  /// A read-only entry shows the read-only attribute and refuses writes,
  /// replaces and removals with "Permission denied".
  void SetReadOnly(const std::string& path, bool read_only = true);

  /// Makes every `op` on exactly `path` fail with `reason` (kStat: the
  /// path reads as missing).
  void FailOn(Op op, const std::string& path, std::string reason = "Input/output error");
  /// Makes every `op` on a path that matches the wildcard `pattern` ("*"
  /// any run, "?" any one character) fail with `reason`: for files whose
  /// names are not known in advance, such as temporary files.
  void FailOnMatch(Op op, const std::string& pattern, std::string reason = "Input/output error");
  /// Takes back every FailOn and FailOnMatch.
  void ClearFaults();
  /// Called before every operation, outside the lock (a test can slow the
  /// file system down or act in the middle of a run).
  void SetBeforeEach(std::function<void(Op, const std::string&)> hook);

  /// The file's bytes, or nothing when no file is at `path`.
  std::optional<std::string> Contents(const std::string& path) const;
  bool IsDir(const std::string& path) const;
  /// Every file path, in byte order.
  std::vector<std::string> Files() const;
  /// The paths written, created or replaced (the final path of a replace,
  /// the new name of a rename), in order.
  std::vector<std::string> Written() const;
  /// The paths removed, in order.
  std::vector<std::string> Removed() const;
  /// The folders MakeDir made, in order.
  std::vector<std::string> Made() const;
  /// Forgets what Written, Removed and Made have recorded so far.
  void ForgetRecords();

  Kind Stat(const std::string& path) override;
  bool Attributes(const std::string& path, unsigned* attributes) override;
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, std::string* err) override;
  bool MakeDir(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string* contents, std::string* err) override;
  bool WriteFile(const std::string& path, std::string_view contents, std::string* err) override;
  bool ReplaceFile(const std::string& path, std::string_view contents, std::string* err) override;
  bool RemoveFile(const std::string& path, std::string* err) override;
  Entry Inspect(const std::string& path,
                const std::span<const std::string_view>* expected = nullptr) override;
  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  std::optional<unsigned> mode, std::string* err) override;
  bool Rename(const std::string& from, const std::string& to, std::string* err) override;

  /// `path` as the map keys it: absolute, no "." or "..", no repeated or
  /// trailing "/".
  static std::string Normalize(std::string_view path);

 private:
  struct Node {
    bool dir = false;
    bool read_only = false;
    std::string bytes;
  };

  // Runs the hook and checks the fault switches; false with *err set when
  // `op` on `key` is to fail. Takes no lock.
  bool Allowed(Op op, const std::string& key, std::string* err);
  // The node at `key`, or null. Callers hold the lock.
  const Node* Find(const std::string& key) const;
  // Writes a file whose parent must be a folder. Callers hold the lock.
  bool Put(const std::string& key, std::string_view contents, std::string* err);

  mutable std::mutex mutex_;
  std::map<std::string, Node> nodes_;
  std::map<std::pair<Op, std::string>, std::string> faults_;
  std::vector<std::pair<std::pair<Op, std::string>, std::string>> pattern_faults_;
  std::function<void(Op, const std::string&)> before_each_;
  std::vector<std::string> written_;
  std::vector<std::string> removed_;
  std::vector<std::string> made_;
};

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_MEMORY_FILE_SYSTEM_H_
