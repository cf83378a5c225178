/*
 * Keeps a whole file system in one ordered map from normalized absolute path to node, each node a
 * folder or a file with its bytes, inode, time and read-only flag. Every FileSystem call
 * normalizes its path, passes through Allowed, which runs the test hook and the injected faults,
 * and then checks and changes the map under one mutex, answering with the error numbers a real
 * system gives. Successful creations, renames, removals, new folders and flushes are appended to
 * records a test reads back. Folder locks are a list of held keys, with a condition variable that
 * wakes waiters when a holder is destroyed.
 */
#include "workspace/memory_file_system.h"

#include <algorithm>

#include "workspace/file_helpers.h"
#include "workspace/path.h"

namespace bm {
namespace {

// Returns false so a caller can fail in one statement; err may be null, as Stat passes it.
bool Fail(FileError* err, const std::string& path, int error) {
  if (err) *err = PosixError(path, error);
  return false;
}

// A copy of a file's bytes, read a part at a time. A folder opens but
// cannot be read, as on the disk.
class MemoryReadableFile : public ReadableFile {
 public:
  // `now` tells what the file is now, as the system tells an open file.
  MemoryReadableFile(FileInfo info, std::string bytes, std::string path,
                     std::function<FileInfo(const FileInfo&)> now)
      : info_(std::move(info)),
        bytes_(std::move(bytes)),
        path_(std::move(path)),
        now_(std::move(now)) {}

  // Asks the file system what the file is now, handing over what it was when opened.
  FileInfo Info() override { return now_(info_); }

  bool Read(char* buffer, std::size_t size, std::size_t* count, FileError* err) override {
    if (info_.kind == FileKind::kDirectory) return Fail(err, path_, EISDIR);
    *count = std::min(size, bytes_.size() - offset_);
    std::copy_n(bytes_.data() + offset_, *count, buffer);
    offset_ += *count;
    return true;
  }

  // Only the offset moves back to 0; the bytes copied at open are read again from the start.
  bool Rewind(FileError*) override {
    offset_ = 0;
    return true;
  }

 private:
  FileInfo info_;
  std::string bytes_;
  std::string path_;
  std::function<FileInfo(const FileInfo&)> now_;
  std::size_t offset_ = 0;
};

}  // namespace

// The root is a folder from the start, but its inode stays 0 until AddDir or AddFile passes
// through it and MarkFolder gives it one.
MemoryFileSystem::MemoryFileSystem() { nodes_["/"].dir = true; }

std::string MemoryFileSystem::Normalize(std::string_view path) {
  // A relative path is made absolute by putting the separator in front, so "app/x" and "/app/x"
  // reach the same key.
  if (path.starts_with(kPathSeparator)) return LexicallyNormal(path);
  std::string absolute(1, kPathSeparator);
  absolute += path;
  return LexicallyNormal(absolute);
}

void MemoryFileSystem::AddDir(const std::string& path) {
  const std::string key = Normalize(path);
  std::lock_guard lock(mutex_);
  // Marks each ancestor from the root down: for "/a/b" the keys "/" and "/a", then "/a/b" itself
  // just below; a folder that already exists keeps its inode.
  for (std::size_t slash = 1; slash != std::string::npos; slash = key.find('/', slash + 1))
    MarkFolder(nodes_[key.substr(0, slash)]);
  MarkFolder(nodes_[key]);
}

void MemoryFileSystem::MarkFolder(Node& node) {
  node.dir = true;
  // Each folder is a file of its own, as on the disk.
  if (node.inode == 0) node.inode = next_inode_++;
}

void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes) {
  const std::string key = Normalize(path);
  // AddDir takes the lock itself, so it must run before this lock is taken; the std::mutex would
  // deadlock if taken twice by one thread.
  AddDir(FolderOf(key));
  std::lock_guard lock(mutex_);
  // Any node already at the key, folder or file, is replaced by a fresh file.
  Node& node = NewNode(key);
  node.bytes = std::string(bytes);
}

MemoryFileSystem::Node& MemoryFileSystem::NewNode(const std::string& key) {
  Node& node = nodes_[key];
  // Reset first so nothing of an earlier node at the key, such as a read-only flag or old bytes,
  // carries over; the new inode tells open readers the file was replaced.
  node = Node{};
  node.inode = next_inode_++;
  // The clock moves before use, so the first node made is at tick 1 and each later Touch or new
  // node is later still.
  node.mtime = ++clock_;
  return node;
}

void MemoryFileSystem::Touch(const std::string& path) {
  std::lock_guard lock(mutex_);
  nodes_[Normalize(path)].mtime = ++clock_;
}

void MemoryFileSystem::SetModified(const std::string& path, std::int64_t mtime_ns) {
  std::lock_guard lock(mutex_);
  nodes_[Normalize(path)].mtime = mtime_ns;
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool read_only) {
  std::lock_guard lock(mutex_);
  nodes_[Normalize(path)].readOnly = read_only;
}

void MemoryFileSystem::FailOn(Op op, const std::string& path, int error) {
  std::lock_guard lock(mutex_);
  faults_[{op, Normalize(path)}] = error;
}

void MemoryFileSystem::FailOnMatch(Op op, const std::string& pattern, int error) {
  std::lock_guard lock(mutex_);
  pattern_faults_.push_back({{op, pattern}, error});
}

void MemoryFileSystem::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  pattern_faults_.clear();
}

void MemoryFileSystem::SetBeforeEach(std::function<void(Op, const std::string&)> hook) {
  std::lock_guard lock(mutex_);
  before_each_ = std::move(hook);
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = Find(Normalize(path));
  if (!node || node->dir) return std::nullopt;
  return node->bytes;
}

bool MemoryFileSystem::IsDir(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = Find(Normalize(path));
  return node && node->dir;
}

std::vector<std::string> MemoryFileSystem::Files() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> files;
  for (const auto& [key, node] : nodes_)
    if (!node.dir) files.push_back(key);
  return files;
}

std::vector<std::string> MemoryFileSystem::Written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::vector<std::string> MemoryFileSystem::Removed() const {
  std::lock_guard lock(mutex_);
  return removed_;
}

std::vector<std::string> MemoryFileSystem::Made() const {
  std::lock_guard lock(mutex_);
  return made_;
}

std::vector<std::string> MemoryFileSystem::Synced() const {
  std::lock_guard lock(mutex_);
  return synced_;
}

void MemoryFileSystem::ForgetRecords() {
  std::lock_guard lock(mutex_);
  written_.clear();
  removed_.clear();
  made_.clear();
  synced_.clear();
}

std::vector<std::string> MemoryFileSystem::HeldFolders() const {
  std::lock_guard lock(mutex_);
  return held_folders_;
}

int MemoryFileSystem::FolderWaiters() const {
  std::lock_guard lock(mutex_);
  return folder_waiters_;
}

bool MemoryFileSystem::Allowed(Op op, const std::string& key, const std::string& path,
                               FileError* err) {
  // The hook is copied under the lock and called outside it, so the hook may call back into this
  // file system, which takes the same non-recursive mutex, without deadlocking.
  std::function<void(Op, const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = before_each_;
  }
  if (hook) hook(op, key);
  std::lock_guard lock(mutex_);
  // An exact fault wins over the patterns, which are tried in the order added, the first match
  // giving the error. For example, FailOn(kWrite, "/a/b.txt", ENOSPC) makes CreateFile("a/b.txt")
  // fail with a no-space error naming "a/b.txt".
  const auto fault = faults_.find({op, key});
  if (fault != faults_.end()) return Fail(err, path, fault->second);
  for (const auto& [match, error] : pattern_faults_)
    if (match.first == op && MatchesPattern(key, match.second)) return Fail(err, path, error);
  return true;
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& key) const {
  const auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

FileInfo MemoryFileSystem::InfoOf(const Node& node) {
  FileInfo info;
  info.kind = node.dir ? FileKind::kDirectory : FileKind::kFile;
  info.size = node.bytes.size();
  // Owner write is added unless read-only: a plain file is 0644, a read-only file 0444, a folder
  // 0755 or 0555; a folder never counts as writable whatever its mode.
  info.mode = (node.dir ? 0555 : 0444) | (node.readOnly ? 0 : 0200);
  info.writable = !node.dir && !node.readOnly;
  info.device = 1;
  info.inode = node.inode;
  info.mtimeNs = node.mtime;
  return info;
}

// Links are not modelled, so the follow flag has nothing to change.
FileInfo MemoryFileSystem::Stat(const std::string& path, bool) {
  const std::string key = Normalize(path);
  // A fault here has no error to carry, so the path reads as a default FileInfo, as a path with no
  // node does.
  if (!Allowed(Op::kStat, key, path, nullptr)) return {};
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  return node ? InfoOf(*node) : FileInfo{};
}

bool MemoryFileSystem::ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                               FileError* err) {
  const std::string key = Normalize(dir);
  if (!Allowed(Op::kList, key, dir, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return Fail(err, dir, ENOENT);
  if (!node->dir) return Fail(err, dir, ENOTDIR);
  // Children share the prefix "key/" and form one run in the ordered map just after it; the run
  // ends at the first key without the prefix, and keys with a further "/" are deeper entries and
  // are skipped.
  const std::string prefix = key == "/" ? "/" : key + "/";
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end(); ++it) {
    const std::string& child = it->first;
    if (child.compare(0, prefix.size(), prefix) != 0) break;
    if (child.find('/', prefix.size()) != std::string::npos) continue;
    entries->push_back(
        {child.substr(prefix.size()), it->second.dir ? FileKind::kDirectory : FileKind::kFile});
  }
  return true;
}

bool MemoryFileSystem::MakeDir(const std::string& path, FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kMakeDir, key, path, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* parent = Find(FolderOf(key));
  // An existing entry is reported before anything about the parent, so an existing path gives
  // EEXIST whatever its parent is.
  if (Find(key)) return Fail(err, path, EEXIST);
  if (!parent) return Fail(err, path, ENOENT);
  if (!parent->dir) return Fail(err, path, ENOTDIR);
  if (parent->readOnly) return Fail(err, path, EACCES);
  MarkFolder(nodes_[key]);
  made_.push_back(key);
  return true;
}

std::unique_ptr<ReadableFile> MemoryFileSystem::OpenFile(const std::string& path, bool,
                                                         FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kRead, key, path, err)) return nullptr;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  // A folder opens too; reading it then fails with EISDIR.
  if (!node) {
    Fail(err, path, ENOENT);
    return nullptr;
  }
  // A file touched while open shows its new time; one replaced since (a new
  // inode at its path) or removed is the old file still.
  return std::make_unique<MemoryReadableFile>(
      InfoOf(*node), node->bytes, path, [this, key](const FileInfo& opened) {
        std::lock_guard lock(mutex_);
        const Node* now = Find(key);
        return now && now->inode == opened.inode ? InfoOf(*now) : opened;
      });
}

bool MemoryFileSystem::CreateFile(const std::string& path,
                                  std::span<const std::string_view> pieces,
                                  const NewFileOptions& options, FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kWrite, key, path, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* parent = Find(FolderOf(key));
  if (!parent) return Fail(err, path, ENOENT);
  if (!parent->dir) return Fail(err, path, ENOTDIR);
  // Parent problems come first, then an existing entry, then permission: a missing parent gives
  // ENOENT even when the path is also taken.
  if (Find(key)) return Fail(err, path, EEXIST);
  if (parent->readOnly) return Fail(err, path, EACCES);
  Node& node = NewNode(key);
  for (std::string_view piece : pieces) node.bytes.append(piece);
  // Read-only only when a mode is given without the owner-write bit: 0640 stays writable, 0440
  // becomes read-only, and no mode leaves the file writable.
  node.readOnly = options.mode && !(*options.mode & 0200);
  // The caller gets the new file's info, its inode and clock tick included.
  if (options.written) *options.written = InfoOf(node);
  written_.push_back(key);
  return true;
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to, FileError* err) {
  const std::string from_key = Normalize(from), to_key = Normalize(to);
  // Faults and the hook see only the destination key.
  if (!Allowed(Op::kRename, to_key, to, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* source = Find(from_key);
  if (!source) return Fail(err, from, ENOENT);
  const Node* parent = Find(FolderOf(to_key));
  if (!parent) return Fail(err, to, ENOENT);
  if (!parent->dir) return Fail(err, to, ENOTDIR);
  if (parent->readOnly) return Fail(err, to, EACCES);
  const Node* target = Find(to_key);
  // Only files are renamed here; folders are not moved.
  if (source->dir || (target && target->dir)) return Fail(err, to, EISDIR);
  // Renaming a file onto itself succeeds with no change and no record.
  if (from_key == to_key) return true;
  // The moved node keeps its inode, bytes and time; a reader still open on a replaced target finds
  // another inode at its key and keeps the info it had.
  Node moved = *source;
  nodes_.erase(from_key);
  nodes_[to_key] = std::move(moved);
  written_.push_back(to_key);
  return true;
}

bool MemoryFileSystem::RemoveFile(const std::string& path, FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kRemove, key, path, err)) return false;
  std::lock_guard lock(mutex_);
  const auto it = nodes_.find(key);
  if (it == nodes_.end()) return Fail(err, path, ENOENT);
  if (it->second.dir) return Fail(err, path, EISDIR);
  if (it->second.readOnly) return Fail(err, path, EACCES);
  nodes_.erase(it);
  removed_.push_back(key);
  return true;
}

bool MemoryFileSystem::Sync(const std::string& path, FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kSync, key, path, err)) return false;
  std::lock_guard lock(mutex_);
  // Any node, file or folder, can be flushed; only a missing one fails.
  if (!Find(key)) return Fail(err, path, ENOENT);
  synced_.push_back(key);
  return true;
}

// A held folder, let go (and waiters woken) when destroyed.
class MemoryFileSystem::HeldFolder : public FolderLock {
 public:
  HeldFolder(MemoryFileSystem& fs, std::string key) : fs_(fs), key_(std::move(key)) {}
  // Runs under the file system's mutex so LockFolder's wait sees the removal and the wake-up
  // together; notify_all wakes waiters for every key, and each rechecks its own.
  ~HeldFolder() override {
    std::lock_guard lock(fs_.mutex_);
    std::erase(fs_.held_folders_, key_);
    fs_.folder_released_.notify_all();
  }

 private:
  MemoryFileSystem& fs_;
  std::string key_;
};

std::unique_ptr<FolderLock> MemoryFileSystem::LockFolder(const std::string& path,
                                                         FileError* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kLock, key, path, err)) return nullptr;
  std::unique_lock lock(mutex_);
  const Node* node = Find(key);
  if (!node) {
    Fail(err, path, ENOENT);
    return nullptr;
  }
  if (!node->dir) {
    Fail(err, path, ENOTDIR);
    return nullptr;
  }
  // Counted only while the lock is let go inside the wait: whoever reads
  // the count sees a caller that is really waiting.
  ++folder_waiters_;
  // The predicate is rechecked after each wake, so only the release of this key lets a caller
  // through, and two callers for one key hold it one after the other.
  folder_released_.wait(lock, [&] {
    return std::find(held_folders_.begin(), held_folders_.end(), key) == held_folders_.end();
  });
  --folder_waiters_;
  // Taken in the same locked section as the check, so no other caller can take the key in between.
  held_folders_.push_back(key);
  return std::make_unique<HeldFolder>(*this, key);
}

}  // namespace bm
