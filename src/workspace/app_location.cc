#include "workspace/app_location.h"

#include <cerrno>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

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

// `folder` followed by `relative` (alone when `relative` is absolute),
// taken lexically (LexicallyNormal), ending in "/".
std::string JoinLexically(std::string_view folder, std::string_view relative) {
  return WithTrailingSlash(LexicallyNormal(
      relative.starts_with(kPathSeparator) ? std::string(relative) : JoinPath(folder, relative)));
}

// Fills the empty (or absent) folder `target` with copies of the files
// directly in `source`, in name order, leaving every existing file alone.
void SeedFolder(FileSystem& fs, const std::string& target, const std::string& source) {
  switch (fs.Stat(target).kind) {
    case FileKind::kMissing:
      if (!fs.MakeDir(target, nullptr)) return;
      break;
    case FileKind::kDirectory: {
      std::vector<DirEntry> held;
      if (!fs.ListDir(target, &held, nullptr) || !held.empty()) return;
      break;
    }
    default:
      return;
  }
  std::vector<DirEntry> files;
  if (!fs.ListDir(source, &files, nullptr)) return;
  std::sort(files.begin(), files.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  for (const DirEntry& file : files) {
    if (file.kind != FileKind::kFile) continue;
    std::string bytes;
    // A file that is there already stays: a new file is never written over one.
    if (fs.ReadFile(JoinPath(source, file.name), &bytes, nullptr)) {
      const std::string_view piece = bytes;
      WriteNewFile(fs, JoinPath(target, file.name), std::span(&piece, 1), false, nullptr);
    }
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
  if (fs.Stat(examples).kind != FileKind::kDirectory)
    return {WithTrailingSlash(inputs.executableFolder), ""};
  return {UserDataFolder(inputs), std::move(examples)};
}

bool MakeFolders(FileSystem& fs, std::string_view folder, FileError* err) {
  FileError failed;
  const auto make = [&](const std::string& path) {
    FileError error;
    // The first failure is the cause; the ones after it follow from it.
    if (!fs.MakeDir(path, &error) && error.kind != FileErrorKind::kExists && failed.reason.empty())
      failed = error;
  };
  for (size_t slash = folder.find('/', 1); slash != std::string_view::npos;
       slash = folder.find('/', slash + 1))
    make(std::string(folder.substr(0, slash)));
  const std::string whole(folder);
  make(whole);
  if (fs.Stat(whole).kind == FileKind::kDirectory) return true;
  if (err) *err = failed.reason.empty() ? PosixError(whole, ENOTDIR) : failed;
  return false;
}

void SeedAppFolder(FileSystem& fs, std::string_view app_folder, std::string_view examples) {
  const std::string app = WithTrailingSlash(app_folder);
  const std::string source = WithTrailingSlash(examples);
  // Each folder as it is spelt on disk, in any letter case, or as spelt here.
  for (std::string_view folder : kSeededFolders)
    SeedFolder(fs, ResolvePath(fs, app + std::string(folder)), source + std::string(folder));
}

std::string PrepareAppFolder(FileSystem& fs, const AppLocationInputs& inputs, FileError* err) {
  const AppLocation location = LocateAppFolder(fs, inputs);
  if (location.installed() && !location.folder.empty()) {
    if (!MakeFolders(fs, location.folder, err)) return "";
    SeedAppFolder(fs, location.folder, location.examples);
  }
  return location.folder;
}

std::string RecordFolder(const AppLocationInputs& inputs) {
  if (inputs.xdgCacheHome.starts_with('/')) return JoinLexically(inputs.xdgCacheHome, "brindlemark");
  if (inputs.home.starts_with('/')) return JoinLexically(inputs.home, ".cache/brindlemark");
  return "";
}

AppLocationInputs ProcessAppLocationInputs() {
  AppLocationInputs inputs;
  inputs.executableFolder = ExecutableFolder();
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdgDataHome = xdg;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME")) inputs.xdgCacheHome = xdg;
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
