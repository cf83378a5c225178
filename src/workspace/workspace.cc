#include "workspace/workspace.h"

#include <unistd.h>

#include <climits>

namespace bm {

Workspace::Workspace(FileSystem& fs, std::string app_folder)
    : fs_(&fs), app_folder_(std::move(app_folder)) {
  if (app_folder_.empty() || app_folder_.back() != '/') app_folder_.push_back('/');
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  const std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace bm
