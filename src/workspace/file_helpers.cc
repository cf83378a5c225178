#include "workspace/file_helpers.h"

#include <algorithm>
#include <cstring>

#include "workspace/text.h"

namespace bm {
namespace {

// The entries of a resolved folder in the program's one fixed order.
bool SortedEntries(FileSystem& fs, const std::string& folder, std::vector<DirEntry>* entries,
                   FileError* err) {
  if (!fs.ListDir(folder, entries, err)) return false;
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return CaseBlindLess(a.name, b.name); });
  return true;
}

}  // namespace

void MakeFolder(FileSystem& fs, const std::string& path) {
  if (PathExists(fs, path)) return;
  fs.MakeDir(ResolveFolderOf(fs, path), nullptr);
}

bool DeleteFile(FileSystem& fs, const std::string& path, FileError* err) {
  return fs.RemoveFile(ResolvePath(fs, path), err);
}

namespace {

// The line ends of a text, found one after another: each of CR and LF is
// looked for once over the whole text (a byte at a time would be many
// times slower), the nearer of the two next found taken first.
class LineEnds {
 public:
  explicit LineEnds(std::string_view text) : end_(text.data() + text.size()) {}
  // The first CR or LF at or after `from`, or the end of the text.
  const char* Next(const char* from) {
    if (!cr_ || cr_ < from) cr_ = Find(from, '\r');
    if (!lf_ || lf_ < from) lf_ = Find(from, '\n');
    return std::min(cr_, lf_);
  }

 private:
  const char* Find(const char* from, char c) const {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end_ - from));
    return hit ? static_cast<const char*>(hit) : end_;
  }
  const char* end_;
  const char* cr_ = nullptr;
  const char* lf_ = nullptr;
};

// Whether every line end of `bytes` is CR LF already.
bool OnlyCrLf(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* line_end = lf ? static_cast<const char*>(lf) : end;
    // The line's one CR, if any, is the one just before its LF.
    const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(line_end - at));
    if (!lf) return cr == nullptr;
    if (cr != line_end - 1) return false;
    at = line_end + 1;
  }
  return true;
}

}  // namespace

std::string NormalizeLineEnds(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  LineEnds line_ends(bytes);
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* line_end = line_ends.Next(at);
    text.append(at, line_end);
    if (line_end == end) break;
    at = line_end + 1;
    if (*line_end == '\r' && at < end && *at == '\n') ++at;
    // The line end that closes the file is not kept.
    if (at < end) text.append(kCrLf);
  }
  return text;
}

std::string_view NormalizedLineEnds(std::string_view bytes, std::string* storage) {
  if (!OnlyCrLf(bytes)) {
    *storage = NormalizeLineEnds(bytes);
    return *storage;
  }
  if (bytes.ends_with(kCrLf)) bytes.remove_suffix(kCrLf.size());
  return bytes;
}

bool ReadTextFile(FileSystem& fs, const std::string& path, std::string* text, FileError* err) {
  // The exact spelling first: when it exists it is what ResolvePath finds,
  // and reading it straight away saves a look-up per file in a long run.
  // Only a name missing in this spelling may stand in another.
  std::string bytes;
  FileError error;
  if (!fs.ReadFile(path, &bytes, &error)) {
    const bool missing =
        error.kind == FileErrorKind::kNotFound || error.kind == FileErrorKind::kNotAFolder;
    const std::string resolved = missing ? ResolvePath(fs, path) : path;
    if (resolved == path || !fs.ReadFile(resolved, &bytes, &error)) {
      if (err) *err = std::move(error);
      return false;
    }
  }
  *text = NormalizeLineEnds(bytes);
  return true;
}

bool ReadFileBytes(FileSystem& fs, const std::string& path, std::string* bytes, FileError* err) {
  return fs.ReadFile(ResolvePath(fs, path), bytes, err);
}

std::string ResolveFolderOf(FileSystem& fs, const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return path;
  return ResolvePath(fs, std::string_view(path).substr(0, slash + 1)) + path.substr(slash + 1);
}

std::vector<std::string> FindFiles(FileSystem& fs, const std::string& folder,
                                   std::string_view pattern, FileError* err,
                                   std::vector<std::string>* others) {
  const std::string prefix = WithTrailingSlash(folder);
  std::vector<std::string> result;
  std::vector<DirEntry> entries;
  FileError error;
  if (!SortedEntries(fs, ResolvePath(fs, prefix), &entries, &error)) {
    // A missing folder is an empty one.
    if (err && error.kind != FileErrorKind::kNotFound) *err = std::move(error);
    return result;
  }
  for (const DirEntry& entry : entries) {
    if (entry.kind == FileKind::kDirectory || !MatchesPattern(entry.name, pattern)) continue;
    if (entry.kind == FileKind::kFile)
      result.push_back(prefix + entry.name);
    else if (others)
      others->push_back(prefix + entry.name);
  }
  return result;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy match with one backtrack point: the last "*" seen.
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string NearestExistingFolder(FileSystem& fs, std::string_view path) {
  std::string folder = ResolvePath(fs, path);
  while (!folder.empty()) {
    if (fs.Stat(folder).kind == FileKind::kDirectory) return folder;
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return {};
    folder.resize(slash == 0 ? 1 : slash);
    if (folder == "/") return folder;
  }
  return folder;
}

std::string ResolvePath(FileSystem& fs, std::string_view path) {
  std::string resolved(path);
  if (resolved.empty() || fs.Stat(resolved).kind != FileKind::kMissing) return resolved;

  // The answer grows in place, one name at a time: copying the folder so far
  // for every name would make a path of many "/." pieces cost the square of
  // its length.
  resolved.clear();
  resolved.reserve(path.size());
  size_t start = 0;
  if (path.front() == kPathSeparator) {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find(kPathSeparator, start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    const size_t folder_size = resolved.size();
    resolved.append(name);
    if (!name.empty() && name != "." && name != ".." &&
        fs.Stat(resolved).kind == FileKind::kMissing) {
      resolved.resize(folder_size);
      std::vector<DirEntry> entries;
      const std::string* best = nullptr;
      const bool listed = resolved.empty() ? fs.ListDir(".", &entries, nullptr)
                                           : fs.ListDir(resolved, &entries, nullptr);
      if (listed) {
        for (const DirEntry& entry : entries) {
          if (EqualsIgnoreCase(entry.name, name) && (!best || entry.name < *best))
            best = &entry.name;
        }
      }
      if (!best) {
        resolved.append(path.substr(start));
        return resolved;
      }
      resolved.append(*best);
    }
    if (end == path.size()) break;
    resolved.push_back(kPathSeparator);
    start = end + 1;
  }
  return resolved;
}

bool PathExists(FileSystem& fs, const std::string& path) {
  return fs.Stat(ResolvePath(fs, path)).kind != FileKind::kMissing;
}

bool FolderExists(FileSystem& fs, const std::string& path) {
  return fs.Stat(ResolvePath(fs, path)).kind == FileKind::kDirectory;
}

bool FileExists(FileSystem& fs, const std::string& path) {
  const std::string resolved = ResolvePath(fs, path);
  const std::string_view name = std::string_view(resolved).substr(resolved.rfind(kPathSeparator) + 1);
  return !name.starts_with('.') && fs.Stat(resolved).kind == FileKind::kFile;
}

}  // namespace bm
