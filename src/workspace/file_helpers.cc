#include "workspace/file_helpers.h"

#include <algorithm>

#include "workspace/text.h"

namespace bm {
namespace {

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
  return folder;
}

// The entries of a resolved folder in the program's one fixed order.
bool SortedEntries(FileSystem& fs, const std::string& folder, std::vector<DirEntry>* entries,
                   std::string* err) {
  if (!fs.ListDir(folder, entries, err)) return false;
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return CaseBlindLess(a.name, b.name); });
  return true;
}

// Lists a folder for FindFiles and ListSubfolders: a missing folder is an
// empty one; any other failure is reported through *err.
bool ListForListing(FileSystem& fs, const std::string& resolved, std::vector<DirEntry>* entries,
                    std::string* err) {
  std::string reason;
  if (SortedEntries(fs, resolved, entries, &reason)) return true;
  if (fs.Stat(resolved) != FileSystem::Kind::kMissing && err)
    *err = resolved + ": " + reason;
  return false;
}

// The path with its folder resolved and its last name kept exactly.
std::string ResolveForCreate(FileSystem& fs, const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return path;
  return ResolvePath(fs, std::string_view(path).substr(0, slash + 1)) + path.substr(slash + 1);
}

// Creates or replaces a file through `write`, trying the path as given first:
// when its folder exists in that spelling, that is the folder ResolvePath
// finds, and a long run saves a look-up per file. Only when the folder is
// spelt otherwise on disk is the write made again in the resolved folder.
template <typename Write>
bool WriteThroughResolvedFolder(FileSystem& fs, const std::string& path, Write write) {
  if (write(path)) return true;
  const std::string resolved = ResolveForCreate(fs, path);
  return resolved != path && write(resolved);
}

}  // namespace

void MakeFolder(FileSystem& fs, const std::string& path) {
  if (PathExists(fs, path)) return;
  fs.MakeDir(ResolveForCreate(fs, path));
}

bool DeleteFile(FileSystem& fs, const std::string& path) {
  std::string ignored;
  return DeleteFile(fs, path, &ignored);
}

bool DeleteFile(FileSystem& fs, const std::string& path, std::string* err) {
  return fs.RemoveFile(ResolvePath(fs, path), err);
}

std::string NormalizeLineEnds(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      text.append(bytes.substr(i));
      break;
    }
    text.append(bytes.substr(i, end - i));
    i = end + 1;
    if (bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
    // The line end that closes the file is not kept.
    if (i < bytes.size()) text.append(kCrLf);
  }
  return text;
}

bool ReadTextFile(FileSystem& fs, const std::string& path, std::string* text, std::string* err) {
  // The exact spelling first: when it exists it is what ResolvePath finds,
  // and reading it straight away saves a look-up per file in a long run.
  std::string bytes;
  if (!fs.ReadFile(path, &bytes, err)) {
    if (fs.Stat(path) != FileSystem::Kind::kMissing) return false;
    const std::string resolved = ResolvePath(fs, path);
    if (resolved == path || !fs.ReadFile(resolved, &bytes, err)) return false;
  }
  *text = NormalizeLineEnds(bytes);
  return true;
}

bool ReadFileBytes(FileSystem& fs, const std::string& path, std::string* bytes,
                   std::string* err) {
  return fs.ReadFile(ResolvePath(fs, path), bytes, err);
}

std::string ReadTextFile(FileSystem& fs, const std::string& path) {
  std::string text, ignored;
  if (!ReadTextFile(fs, path, &text, &ignored)) return {};
  return text;
}

bool WriteTextFile(FileSystem& fs, const std::string& path, std::string_view text,
                   std::string* err) {
  return WriteThroughResolvedFolder(
      fs, path, [&](const std::string& p) { return fs.WriteFile(p, text, err); });
}

bool WriteTextFilePieces(FileSystem& fs, const std::string& path,
                         std::span<const std::string_view> pieces, std::string* err) {
  return WriteThroughResolvedFolder(
      fs, path, [&](const std::string& p) { return fs.WriteFilePieces(p, pieces, err); });
}

bool ReplaceTextFile(FileSystem& fs, const std::string& path, std::string_view text,
                     std::string* err) {
  return fs.ReplaceFile(ResolveForCreate(fs, path), text, err);
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos || slash == 0) return std::string(path);
  return std::string(path.substr(slash + 1));
}

bool IsSubfolderAttribute(unsigned attributes) {
  if (attributes > 255) return false;
  if (attributes >= 32) attributes -= 32;
  return attributes > 15;
}

std::vector<std::string> ListSubfolders(FileSystem& fs, std::string folder, bool recurse,
                                        std::string* err) {
  folder = WithTrailingSlash(std::move(folder));
  const std::string resolved = ResolvePath(fs, folder);
  std::vector<DirEntry> entries;
  std::vector<std::string> result;
  if (!ListForListing(fs, resolved, &entries, err)) return result;

  for (const DirEntry& entry : entries) {
    unsigned attributes = 0;
    if (fs.Attributes(resolved + entry.name, &attributes) && IsSubfolderAttribute(attributes))
      result.push_back(folder + entry.name);
  }
  if (recurse) {
    // The folder's own subfolders first, then each one's complete list.
    const std::size_t own = result.size();
    for (std::size_t i = 0; i < own; ++i) {
      std::vector<std::string> below = ListSubfolders(fs, result[i], true, err);
      result.insert(result.end(), std::make_move_iterator(below.begin()),
                    std::make_move_iterator(below.end()));
    }
  }
  return result;
}

std::vector<std::string> FindFiles(FileSystem& fs, std::string folder, bool recurse,
                                   std::string_view pattern, std::string* err,
                                   std::vector<std::string>* others) {
  folder = WithTrailingSlash(std::move(folder));
  std::vector<std::string> folders = {folder};
  if (recurse) {
    for (std::string& sub : ListSubfolders(fs, folder, true, err))
      folders.push_back(std::move(sub));
  }
  std::vector<std::string> result;
  std::vector<DirEntry> entries;
  for (std::string& element : folders) {
    element = WithTrailingSlash(std::move(element));
    entries.clear();
    if (!ListForListing(fs, ResolvePath(fs, element), &entries, err)) continue;
    for (const DirEntry& entry : entries) {
      if (entry.is_directory || !MatchesPattern(entry.name, pattern)) continue;
      if (entry.is_file)
        result.push_back(element + entry.name);
      else if (others)
        others->push_back(element + entry.name);
    }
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

std::string ResolvePath(FileSystem& fs, std::string_view path) {
  std::string resolved(path);
  if (resolved.empty() || fs.Stat(resolved) != FileSystem::Kind::kMissing) return resolved;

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
        fs.Stat(resolved) == FileSystem::Kind::kMissing) {
      resolved.resize(folder_size);
      std::vector<DirEntry> entries;
      std::string ignored;
      const std::string* best = nullptr;
      const bool listed = resolved.empty() ? fs.ListDir(".", &entries, &ignored)
                                           : fs.ListDir(resolved, &entries, &ignored);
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
  return fs.Stat(ResolvePath(fs, path)) != FileSystem::Kind::kMissing;
}

bool FileExists(FileSystem& fs, const std::string& path) {
  const std::string resolved = ResolvePath(fs, path);
  if (fs.Stat(resolved) != FileSystem::Kind::kFile) return false;
  unsigned attributes = 0;
  if (!fs.Attributes(resolved, &attributes)) return false;
  return (attributes & (kAttrHidden | kAttrSystem)) == 0;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return WithTrailingSlash(std::string(folder)).append(name);
}

}  // namespace bm
