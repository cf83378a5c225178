#include "workspace/file_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "workspace/text.h"

namespace bm {
namespace {

FileSystem* g_file_system = nullptr;
std::string g_app_folder;  // empty: the executable's folder

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
  return folder;
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind(kPathSeparator) + 1);
}

// Adds the entry `name` of `folder` (which ends in "/") to a path list. A
// name holding the list's separator could not be told apart from two
// paths, so it is left out.
void AppendToPathList(std::string* list, const std::string& folder, const std::string& name) {
  if (name.find(kPathListSeparator) != std::string::npos) return;
  *list += folder;
  *list += name;
  *list += kPathListSeparator;
}

// The entries of a resolved folder in the program's one fixed order.
bool SortedEntries(const std::string& folder, std::vector<DirEntry>* entries, std::string* err) {
  if (!CurrentFileSystem().ListDir(folder, entries, err)) return false;
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return CaseBlindLess(a.name, b.name); });
  return true;
}

// Lists a folder for FindFiles and ListSubfolders: a missing folder is an
// empty one; any other failure is reported through *err.
bool ListForListing(const std::string& resolved, std::vector<DirEntry>* entries,
                    std::string* err) {
  std::string reason;
  if (SortedEntries(resolved, entries, &reason)) return true;
  if (CurrentFileSystem().Stat(resolved) != FileSystem::Kind::kMissing && err)
    *err = resolved + ": " + reason;
  return false;
}

// The path with its folder resolved and its last name kept exactly.
std::string ResolveForCreate(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return path;
  return ResolvePath(std::string_view(path).substr(0, slash + 1)) + path.substr(slash + 1);
}

// Creates or replaces a file through `write`, trying the path as given first:
// when its folder exists in that spelling, that is the folder ResolvePath
// finds, and a long run saves a look-up per file. Only when the folder is
// spelt otherwise on disk is the write made again in the resolved folder.
template <typename Write>
bool WriteThroughResolvedFolder(const std::string& path, Write write) {
  if (write(path)) return true;
  const std::string resolved = ResolveForCreate(path);
  return resolved != path && write(resolved);
}

}  // namespace

FileSystem& CurrentFileSystem() { return g_file_system ? *g_file_system : RealFileSystem(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_file_system) {
  g_file_system = &fs;
}
ScopedFileSystem::~ScopedFileSystem() { g_file_system = previous_; }

std::string AppFolder() {
  return WithTrailingSlash(g_app_folder.empty() ? ExecutableFolder() : g_app_folder);
}

void SetAppFolder(std::string folder) { g_app_folder = std::move(folder); }

void MakeFolder(const std::string& path) {
  if (PathExists(path)) return;
  CurrentFileSystem().MakeDir(ResolveForCreate(path));
}

bool DeleteFile(const std::string& path) {
  std::string ignored;
  return DeleteFile(path, &ignored);
}

bool DeleteFile(const std::string& path, std::string* err) {
  return CurrentFileSystem().RemoveFile(ResolvePath(path), err);
}

std::string NormalizeLineEnds(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t cr = bytes.find('\r', i);
    if (cr == std::string_view::npos) {
      text.append(bytes.substr(i));
      break;
    }
    text.append(bytes.substr(i, cr - i));
    i = cr + 1;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
    // The line end that closes the file is not kept.
    if (i < bytes.size()) text.append(kCrLf);
  }
  return text;
}

bool ReadTextFile(const std::string& path, std::string* text, std::string* err) {
  // The exact spelling first: when it exists it is what ResolvePath finds,
  // and reading it straight away saves a look-up per file in a long run.
  FileSystem& fs = CurrentFileSystem();
  std::string bytes;
  if (!fs.ReadFile(path, &bytes, err)) {
    if (fs.Stat(path) != FileSystem::Kind::kMissing) return false;
    const std::string resolved = ResolvePath(path);
    if (resolved == path || !fs.ReadFile(resolved, &bytes, err)) return false;
  }
  *text = NormalizeLineEnds(bytes);
  return true;
}

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* err) {
  return CurrentFileSystem().ReadFile(ResolvePath(path), bytes, err);
}

std::string ReadTextFile(const std::string& path) {
  std::string text, ignored;
  if (!ReadTextFile(path, &text, &ignored)) return {};
  return text;
}

bool WriteTextFile(const std::string& path, std::string_view text, std::string* err) {
  return WriteThroughResolvedFolder(
      path, [&](const std::string& p) { return CurrentFileSystem().WriteFile(p, text, err); });
}

bool WriteTextFilePieces(const std::string& path, std::span<const std::string_view> pieces,
                         std::string* err) {
  return WriteThroughResolvedFolder(path, [&](const std::string& p) {
    return CurrentFileSystem().WriteFilePieces(p, pieces, err);
  });
}

bool ReplaceTextFile(const std::string& path, std::string_view text, std::string* err) {
  return CurrentFileSystem().ReplaceFile(ResolveForCreate(path), text, err);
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

std::string ListSubfolders(std::string folder, bool recurse, std::string* err) {
  folder = WithTrailingSlash(std::move(folder));
  const std::string resolved = ResolvePath(folder);
  std::vector<DirEntry> entries;
  if (!ListForListing(resolved, &entries, err)) return {};

  std::string result;
  for (const DirEntry& entry : entries) {
    unsigned attributes = 0;
    if (CurrentFileSystem().Attributes(resolved + entry.name, &attributes) &&
        IsSubfolderAttribute(attributes))
      AppendToPathList(&result, folder, entry.name);
  }
  if (recurse) {
    for (const std::string& sub : SplitPathList(result)) result += ListSubfolders(sub, true, err);
  }
  return result;
}

std::string FindFiles(std::string folder, bool recurse, std::string_view pattern,
                      std::string* err) {
  folder = WithTrailingSlash(std::move(folder));
  std::vector<std::string> folders = {folder};
  if (recurse) {
    for (std::string& sub : SplitPathList(ListSubfolders(folder, true, err)))
      folders.push_back(std::move(sub));
  }
  std::string result;
  std::vector<DirEntry> entries;
  for (std::string& element : folders) {
    element = WithTrailingSlash(std::move(element));
    entries.clear();
    if (!ListForListing(ResolvePath(element), &entries, err)) continue;
    for (const DirEntry& entry : entries)
      if (entry.is_file && MatchesPattern(entry.name, pattern))
        AppendToPathList(&result, element, entry.name);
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

std::vector<std::string> SplitPathList(std::string_view list) {
  std::vector<std::string> paths;
  size_t start = 0;
  for (size_t end; (end = list.find(kPathListSeparator, start)) != std::string_view::npos;
       start = end + 1) {
    paths.emplace_back(list.substr(start, end - start));
  }
  // A well-formed list ends in "?"; a piece after the last one is not a path.
  return paths;
}

std::string ResolvePath(std::string_view path) {
  FileSystem& fs = CurrentFileSystem();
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

bool PathExists(const std::string& path) {
  return CurrentFileSystem().Stat(ResolvePath(path)) != FileSystem::Kind::kMissing;
}

bool FileExists(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  FileSystem& fs = CurrentFileSystem();
  if (fs.Stat(resolved) != FileSystem::Kind::kFile) return false;
  unsigned attributes = 0;
  if (!fs.Attributes(resolved, &attributes)) return false;
  return (attributes & (kAttrHidden | kAttrSystem)) == 0;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return WithTrailingSlash(std::string(folder)).append(name);
}

}  // namespace bm
