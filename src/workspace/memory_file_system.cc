#include "workspace/memory_file_system.h"

#include "workspace/file_helpers.h"

namespace bm {
namespace {

constexpr const char* kNotFound = "No such file or directory";
constexpr const char* kDenied = "Permission denied";

bool Fail(std::string* err, std::string_view reason) {
  if (err) *err = std::string(reason);
  return false;
}

std::string ParentOf(const std::string& key) {
  const std::size_t slash = key.rfind('/');
  return slash == 0 ? "/" : key.substr(0, slash);
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() { nodes_["/"].dir = true; }

std::string MemoryFileSystem::Normalize(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string key;
  for (std::string_view name : names) key.append("/").append(name);
  return key.empty() ? "/" : key;
}

void MemoryFileSystem::AddDir(const std::string& path) {
  const std::string key = Normalize(path);
  std::lock_guard lock(mutex_);
  for (std::size_t slash = 1; slash != std::string::npos; slash = key.find('/', slash + 1))
    nodes_[key.substr(0, slash)].dir = true;
  nodes_[key].dir = true;
}

void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes) {
  const std::string key = Normalize(path);
  AddDir(ParentOf(key));
  std::lock_guard lock(mutex_);
  Node& node = nodes_[key];
  node.dir = false;
  node.bytes = std::string(bytes);
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool read_only) {
  std::lock_guard lock(mutex_);
  nodes_[Normalize(path)].read_only = read_only;
}

void MemoryFileSystem::FailOn(Op op, const std::string& path, std::string reason) {
  std::lock_guard lock(mutex_);
  faults_[{op, Normalize(path)}] = std::move(reason);
}

void MemoryFileSystem::FailOnMatch(Op op, const std::string& pattern, std::string reason) {
  std::lock_guard lock(mutex_);
  pattern_faults_.push_back({{op, pattern}, std::move(reason)});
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

void MemoryFileSystem::ForgetRecords() {
  std::lock_guard lock(mutex_);
  written_.clear();
  removed_.clear();
  made_.clear();
}

bool MemoryFileSystem::Allowed(Op op, const std::string& key, std::string* err) {
  std::function<void(Op, const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = before_each_;
  }
  if (hook) hook(op, key);
  std::lock_guard lock(mutex_);
  const auto fault = faults_.find({op, key});
  if (fault != faults_.end()) return Fail(err, fault->second);
  for (const auto& [match, reason] : pattern_faults_)
    if (match.first == op && MatchesPattern(key, match.second)) return Fail(err, reason);
  return true;
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& key) const {
  const auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

FileSystem::Kind MemoryFileSystem::Stat(const std::string& path) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kStat, key, nullptr)) return Kind::kMissing;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return Kind::kMissing;
  return node->dir ? Kind::kDirectory : Kind::kFile;
}

bool MemoryFileSystem::Attributes(const std::string& path, unsigned* attributes) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kStat, key, nullptr)) return false;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return false;
  unsigned v = node->dir ? kAttrDirectory : kAttrArchive;
  if (node->read_only) v |= kAttrReadOnly;
  const std::string_view name = std::string_view(key).substr(key.rfind('/') + 1);
  if (!name.empty() && name.front() == '.') v |= kAttrHidden;
  *attributes = v;
  return true;
}

bool MemoryFileSystem::ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                               std::string* err) {
  const std::string key = Normalize(dir);
  if (!Allowed(Op::kList, key, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return Fail(err, kNotFound);
  if (!node->dir) return Fail(err, "Not a directory");
  const std::string prefix = key == "/" ? "/" : key + "/";
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end(); ++it) {
    const std::string& child = it->first;
    if (child.compare(0, prefix.size(), prefix) != 0) break;
    if (child.find('/', prefix.size()) != std::string::npos) continue;
    DirEntry entry;
    entry.name = child.substr(prefix.size());
    entry.is_directory = it->second.dir;
    entry.is_file = !it->second.dir;
    entries->push_back(std::move(entry));
  }
  return true;
}

bool MemoryFileSystem::MakeDir(const std::string& path) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kMakeDir, key, nullptr)) return false;
  std::lock_guard lock(mutex_);
  const Node* parent = Find(ParentOf(key));
  if (Find(key) || !parent || !parent->dir || parent->read_only) return false;
  nodes_[key].dir = true;
  made_.push_back(key);
  return true;
}

bool MemoryFileSystem::ReadFile(const std::string& path, std::string* contents,
                                std::string* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kRead, key, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return Fail(err, kNotFound);
  if (node->dir) return Fail(err, "Is a directory");
  *contents = node->bytes;
  return true;
}

bool MemoryFileSystem::Put(const std::string& key, std::string_view contents, std::string* err) {
  const Node* parent = Find(ParentOf(key));
  if (!parent || !parent->dir) return Fail(err, kNotFound);
  const Node* existing = Find(key);
  if (existing && existing->dir) return Fail(err, "Is a directory");
  if (existing ? existing->read_only : parent->read_only) return Fail(err, kDenied);
  nodes_[key].bytes = std::string(contents);
  written_.push_back(key);
  return true;
}

bool MemoryFileSystem::WriteFile(const std::string& path, std::string_view contents,
                                 std::string* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kWrite, key, err)) return false;
  std::lock_guard lock(mutex_);
  return Put(key, contents, err);
}

bool MemoryFileSystem::ReplaceFile(const std::string& path, std::string_view contents,
                                   std::string* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kReplace, key, err)) return false;
  std::lock_guard lock(mutex_);
  return Put(key, contents, err);
}

bool MemoryFileSystem::RemoveFile(const std::string& path, std::string* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kRemove, key, err)) return false;
  std::lock_guard lock(mutex_);
  const auto it = nodes_.find(key);
  if (it == nodes_.end()) return Fail(err, kNotFound);
  if (it->second.dir) return Fail(err, "Is a directory");
  if (it->second.read_only) return Fail(err, kDenied);
  nodes_.erase(it);
  removed_.push_back(key);
  return true;
}

FileSystem::Entry MemoryFileSystem::Inspect(const std::string& path,
                                            const std::span<const std::string_view>* expected) {
  const std::string key = Normalize(path);
  Entry entry;
  if (!Allowed(Op::kStat, key, nullptr)) return entry;
  std::lock_guard lock(mutex_);
  const Node* node = Find(key);
  if (!node) return entry;
  entry.kind = node->dir ? Kind::kDirectory : Kind::kFile;
  entry.size = node->bytes.size();
  entry.mode = node->read_only ? 0444 : 0644;
  if (expected && !node->dir) {
    std::string joined;
    for (std::string_view piece : *expected) joined.append(piece);
    entry.same = joined == node->bytes;
  }
  entry.writable = !entry.same && !node->read_only;
  return entry;
}

bool MemoryFileSystem::CreateFile(const std::string& path,
                                  std::span<const std::string_view> pieces,
                                  std::optional<unsigned> mode, std::string* err) {
  const std::string key = Normalize(path);
  if (!Allowed(Op::kWrite, key, err)) return false;
  std::string contents;
  for (std::string_view piece : pieces) contents.append(piece);
  std::lock_guard lock(mutex_);
  if (Find(key)) return Fail(err, "File exists");
  if (!Put(key, contents, err)) return false;
  nodes_[key].read_only = mode && !(*mode & 0200);
  return true;
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to, std::string* err) {
  const std::string from_key = Normalize(from), to_key = Normalize(to);
  if (!Allowed(Op::kRename, to_key, err)) return false;
  std::lock_guard lock(mutex_);
  const Node* source = Find(from_key);
  if (!source) return Fail(err, kNotFound);
  const Node* parent = Find(ParentOf(to_key));
  if (!parent || !parent->dir) return Fail(err, kNotFound);
  if (parent->read_only) return Fail(err, kDenied);
  const Node* target = Find(to_key);
  // Only files are renamed here; folders are not moved.
  if (source->dir || (target && target->dir)) return Fail(err, "Is a directory");
  if (from_key == to_key) return true;
  Node moved = *source;
  nodes_.erase(from_key);
  nodes_[to_key] = std::move(moved);
  written_.push_back(to_key);
  return true;
}

}  // namespace bm
