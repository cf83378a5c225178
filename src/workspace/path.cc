/*
 * Normalizes, joins, splits and checks "/"-separated paths as text alone. ExecutableFolder is the
 * one call that asks the system, by reading the /proc/self/exe link.
 */
#include "workspace/path.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace bm {

// Worked example: "a/../../b" collects [a], drops it for the first "..", keeps the second ".."
// because the path is relative, then adds "b", giving "../b". Starting from "/a/../../b", the
// second ".." is dropped at the root, giving "/b".
std::string LexicallyNormal(std::string_view path) {
  const bool absolute = path.starts_with(kPathSeparator);
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t slash = path.find(kPathSeparator);
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty names come from "//" and from a trailing "/"; both are dropped along with ".".
    if (name.empty() || name == ".") continue;
    if (name != "..") {
      names.push_back(name);
    } else if (!names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (!absolute) {
      names.push_back(name);
    }
  }
  std::string normal = absolute ? "/" : "";
  for (std::string_view name : names) {
    // The check on the last character keeps the root's "/" from doubling, so an absolute path
    // starts "/a" and not "//a".
    if (!normal.empty() && normal.back() != kPathSeparator) normal.push_back(kPathSeparator);
    normal.append(name);
  }
  // Nothing left of a relative path, as with "", "./" or "a/..", gives ".".
  return normal.empty() ? "." : normal;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  // "/ab" starts with "/a", but the character after the prefix is 'b', not '/', so it is not
  // inside. A folder that ends in "/", such as "/", needs no check of the next character.
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder.ends_with('/') || path[folder.size()] == '/');
}

std::string WithTrailingSlash(std::string_view folder) {
  // Turning "" into "." first means back() is never called on an empty string.
  std::string result(folder.empty() ? "." : folder);
  if (result.back() != kPathSeparator) result.push_back(kPathSeparator);
  return result;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return WithTrailingSlash(folder).append(name);
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return ".";
  // A "/" only at the start means a name in the root, so the folder is "/".
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  // With the only "/" at the start, the whole path is returned: "/shop.bkx" stays "/shop.bkx".
  if (slash == std::string_view::npos || slash == 0) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating NUL, so n bytes are taken as the length; a result of -1
  // (failure) or 0 falls back to "./".
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  const std::string_view executable(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = executable.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return "./";
  // The trailing "/" is kept, so callers can append a file name directly.
  return std::string(executable.substr(0, slash + 1));
}

bool IsPlainRelativePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  // The bound "<=" also checks the name after the last "/"; for a trailing "/" that name is empty
  // and the path is refused. std::min turns npos into the end of the path.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, slash - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace bm
