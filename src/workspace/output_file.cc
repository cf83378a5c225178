#include "workspace/output_file.h"

#include <cstdint>
#include <random>

namespace bm {
namespace {

constexpr std::string_view kTempPrefix = ".brindlemark-";
constexpr std::string_view kTempSuffix = ".tmp";

// A name no other writer picks: runs on several threads, or two programs
// writing into one folder, each draw their own.
std::string TempPathBeside(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return folder + std::string(kTempPrefix) + std::to_string(random()) + std::string(kTempSuffix);
}

}  // namespace

bool IsOutputTempName(std::string_view name) {
  return name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix);
}

bool WriteOutputFile(FileSystem& fs, const std::string& path,
                     std::span<const std::string_view> pieces, OutputWrite* done,
                     std::string* err, bool may_exist) {
  // CreateFile never replaces anything, so trying it first is safe.
  if (!may_exist && fs.CreateFile(path, pieces, std::nullopt, nullptr)) {
    *done = OutputWrite::kCreated;
    return true;
  }
  const FileSystem::Entry old = fs.Inspect(path, &pieces);
  if (old.kind == FileSystem::Kind::kMissing) {
    // Nobody can be reading a file that is not there yet.
    if (!fs.CreateFile(path, pieces, std::nullopt, err)) return false;
    *done = OutputWrite::kCreated;
    return true;
  }
  if (old.kind == FileSystem::Kind::kDirectory) {
    if (err) *err = "Is a directory";
    return false;
  }
  const bool file = old.kind == FileSystem::Kind::kFile && !old.link;
  if (file && old.same) {
    *done = OutputWrite::kUnchanged;
    return true;
  }
  // Renaming over a file needs only the folder's permission; a file the
  // user may not write is refused, as writing it in place would be.
  if (file && !old.writable) {
    if (err) *err = "Permission denied";
    return false;
  }
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = TempPathBeside(path);
    if (fs.CreateFile(temp, pieces, file ? std::optional<unsigned>(old.mode) : std::nullopt, err))
      break;
    // Another writer's temporary file of the same name: draw again.
    if (attempt < 3 && fs.Inspect(temp).kind != FileSystem::Kind::kMissing) continue;
    return false;
  }
  if (!fs.Rename(temp, path, err)) {
    std::string ignored;
    fs.RemoveFile(temp, &ignored);
    return false;
  }
  *done = old.link ? OutputWrite::kReplacedLink : OutputWrite::kReplaced;
  return true;
}

}  // namespace bm
