#include "live_preview/served_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace bm {
namespace {

// The resolved form of `path` when it exists and lies inside `root` (or is
// `root`); else the status that refuses it.
int ResolveInside(const std::string& root, const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return errno == EACCES ? 403 : 404;
  *resolved = buffer;
  const bool inside = *resolved == root ||
                      (resolved->size() > root.size() && resolved->compare(0, root.size(), root) == 0 &&
                       (*resolved)[root.size()] == '/');
  return inside ? 200 : 403;
}

std::string EscapePathName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      escaped.push_back(c);
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 15]);
    }
  }
  return escaped;
}

}  // namespace

ServedFile OpenServedFile(const std::string& root, const RequestPath& path,
                          std::string_view page_extension) {
  ServedFile file;
  std::string target = root;
  for (const std::string& name : path.segments) target += "/" + name;

  std::string resolved;
  file.status = ResolveInside(root, target, &resolved);
  if (file.status != 200) return file;

  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) {
    file.status = 404;
    return file;
  }
  if (S_ISDIR(st.st_mode)) {
    if (!path.folder && !path.segments.empty()) {
      // Relative links in the folder's index page need the "/".
      file.status = 301;
      for (const std::string& name : path.segments) file.location += "/" + EscapePathName(name);
      file.location += "/";
      return file;
    }
    const std::string index = resolved + "/index." + std::string(page_extension);
    file.status = ResolveInside(root, index, &resolved);
    if (file.status != 200) return file;
  } else if (path.folder) {
    file.status = 404;  // "page.html/"
    return file;
  }

  // O_NONBLOCK: opening a FIFO that someone put there must not hang the
  // server; reads of a regular file do not care.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    file.status = errno == EACCES ? 403 : 404;
    return file;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    file.status = 404;
    return file;
  }
  file.fd = fd;
  file.size = static_cast<std::uint64_t>(st.st_size);
  file.name = resolved;
  return file;
}

}  // namespace bm
