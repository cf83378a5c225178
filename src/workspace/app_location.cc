#include "workspace/app_location.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "workspace/file_helpers.h"

// The install layout's data folder seen from its program folder; the build
// sets it from the install directories it was configured with.
#ifndef BRINDLEMARK_DATADIR_FROM_BINDIR
#define BRINDLEMARK_DATADIR_FROM_BINDIR "../share"
#endif

namespace bm {
namespace {

// The working folders the example site fills, spelt as the installed
// example site spells them.
constexpr std::array<std::string_view, 3> kSeededFolders = {"Input", "ArticleTemplates",
                                                            "IndexTemplates"};

std::string WithTrailingSlash(std::string_view folder) {
  std::string result(folder.empty() ? "." : folder);
  if (result.back() != '/') result.push_back('/');
  return result;
}

// `folder` followed by `relative` (alone when `relative` is absolute), with
// empty, "." and ".." names taken on the text, ending in "/". ".." above
// the root stays at the root; above the start of a relative path it is kept.
std::string JoinLexically(std::string_view folder, std::string_view relative) {
  const bool relative_is_absolute = !relative.empty() && relative.front() == '/';
  const std::string_view start = relative_is_absolute ? std::string_view() : folder;
  const bool absolute = relative_is_absolute || (!start.empty() && start.front() == '/');
  std::vector<std::string_view> names;
  for (std::string_view part : {start, relative}) {
    while (!part.empty()) {
      const size_t slash = part.find('/');
      const std::string_view name = part.substr(0, slash);
      part = slash == std::string_view::npos ? std::string_view() : part.substr(slash + 1);
      if (name.empty() || name == ".") continue;
      if (name != "..") {
        names.push_back(name);
      } else if (!names.empty() && names.back() != "..") {
        names.pop_back();
      } else if (!absolute) {
        names.push_back(name);
      }
    }
  }
  std::string joined = absolute ? "/" : names.empty() ? "./" : "";
  for (std::string_view name : names) {
    joined += name;
    joined += '/';
  }
  return joined;
}

// Fills the empty (or absent) folder `target` with copies of the files
// directly in `source`, in name order, leaving every existing file alone.
void SeedFolder(FileSystem& fs, const std::string& target, const std::string& source) {
  std::string err;
  switch (fs.Stat(target)) {
    case FileSystem::Kind::kMissing:
      if (!fs.MakeDir(target)) return;
      break;
    case FileSystem::Kind::kDirectory: {
      std::vector<DirEntry> held;
      if (!fs.ListDir(target, &held, &err) || !held.empty()) return;
      break;
    }
    default:
      return;
  }
  std::vector<DirEntry> files;
  if (!fs.ListDir(source, &files, &err)) return;
  std::sort(files.begin(), files.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  for (const DirEntry& file : files) {
    if (!file.is_file) continue;
    const std::string copy = target + '/' + file.name;
    if (fs.Stat(copy) != FileSystem::Kind::kMissing) continue;
    std::string bytes;
    if (fs.ReadFile(source + '/' + file.name, &bytes, &err)) fs.WriteFile(copy, bytes, &err);
  }
}

// The user's data folder for the program: $XDG_DATA_HOME/brindlemark, or
// with that unset, empty or relative (which the XDG rules say to ignore),
// <home>/.local/share/brindlemark; "" when the home folder is not absolute
// either.
std::string UserDataFolder(const AppLocationInputs& inputs) {
  if (inputs.xdgDataHome.starts_with('/')) return JoinLexically(inputs.xdgDataHome, "brindlemark");
  if (inputs.home.starts_with('/')) return JoinLexically(inputs.home, ".local/share/brindlemark");
  return "";
}

}  // namespace

const std::string_view kDataFolderFromProgramFolder = BRINDLEMARK_DATADIR_FROM_BINDIR;

std::string InstalledExamplesFolder(std::string_view executable_folder,
                                    std::string_view data_from_program) {
  return JoinLexically(JoinLexically(executable_folder, data_from_program),
                       "brindlemark/examples");
}

AppLocation LocateAppFolder(FileSystem& fs, const AppLocationInputs& inputs) {
  std::string examples = InstalledExamplesFolder(inputs.executableFolder);
  if (fs.Stat(examples) != FileSystem::Kind::kDirectory)
    return {WithTrailingSlash(inputs.executableFolder), ""};
  return {UserDataFolder(inputs), std::move(examples)};
}

bool MakeFolders(FileSystem& fs, std::string_view folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string_view::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string above(folder.substr(0, slash));
    if (fs.Stat(above) == FileSystem::Kind::kMissing) fs.MakeDir(above);
  }
  const std::string whole(folder);
  if (fs.Stat(whole) == FileSystem::Kind::kMissing) fs.MakeDir(whole);
  return fs.Stat(whole) == FileSystem::Kind::kDirectory;
}

void SeedAppFolder(FileSystem& fs, std::string_view app_folder, std::string_view examples) {
  const std::string app = WithTrailingSlash(app_folder);
  const std::string source = WithTrailingSlash(examples);
  // Each folder as it is spelt on disk, in any letter case, or as spelt here.
  for (std::string_view folder : kSeededFolders)
    SeedFolder(fs, ResolvePath(fs, app + std::string(folder)), source + std::string(folder));
}

std::string PrepareAppFolder(FileSystem& fs, const AppLocationInputs& inputs) {
  const AppLocation location = LocateAppFolder(fs, inputs);
  if (location.installed() && !location.folder.empty() && MakeFolders(fs, location.folder))
    SeedAppFolder(fs, location.folder, location.examples);
  return location.folder;
}

AppLocationInputs ProcessAppLocationInputs() {
  AppLocationInputs inputs;
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  const std::string executable = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  const size_t slash = executable.rfind('/');
  inputs.executableFolder = slash == std::string::npos ? "." : executable.substr(0, slash + 1);
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdgDataHome = xdg;
  if (const char* home = std::getenv("HOME"); home && *home) {
    inputs.home = home;
  } else {
    passwd entry;
    passwd* found = nullptr;
    std::vector<char> strings(16384);
    if (::getpwuid_r(::getuid(), &entry, strings.data(), strings.size(), &found) == 0 && found)
      inputs.home = found->pw_dir;
  }
  return inputs;
}

}  // namespace bm
