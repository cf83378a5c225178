#include "workspace/overlay_file_system.h"

namespace bm {

FileSystem::Kind OverlayFileSystem::Stat(const std::string& path) {
  const Kind kind = upper_.Stat(path);
  return kind != Kind::kMissing ? kind : lower_.Stat(path);
}

bool OverlayFileSystem::Attributes(const std::string& path, unsigned* attributes) {
  return InUpper(path) ? upper_.Attributes(path, attributes) : lower_.Attributes(path, attributes);
}

bool OverlayFileSystem::ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                                std::string* err) {
  return InUpper(dir) ? upper_.ListDir(dir, entries, err) : lower_.ListDir(dir, entries, err);
}

bool OverlayFileSystem::MakeDir(const std::string& path) {
  return Stat(path) == Kind::kMissing && (upper_.AddDir(path), true);
}

bool OverlayFileSystem::ReadFile(const std::string& path, std::string* contents,
                                 std::string* err) {
  return InUpper(path) ? upper_.ReadFile(path, contents, err)
                       : lower_.ReadFile(path, contents, err);
}

bool OverlayFileSystem::WriteFile(const std::string& path, std::string_view contents,
                                  std::string* err) {
  return upper_.WriteFile(path, contents, err);
}

bool OverlayFileSystem::ReplaceFile(const std::string& path, std::string_view contents,
                                    std::string* err) {
  return upper_.ReplaceFile(path, contents, err);
}

FileSystem::Entry OverlayFileSystem::Inspect(const std::string& path,
                                             const std::span<const std::string_view>* expected) {
  return InUpper(path) ? upper_.Inspect(path, expected) : lower_.Inspect(path, expected);
}

bool OverlayFileSystem::CreateFile(const std::string& path,
                                   std::span<const std::string_view> pieces,
                                   std::optional<unsigned> mode, std::string* err) {
  if (Stat(path) != Kind::kMissing) {
    if (err) *err = "File exists";
    return false;
  }
  return upper_.CreateFile(path, pieces, mode, err);
}

bool OverlayFileSystem::Rename(const std::string& from, const std::string& to, std::string* err) {
  return upper_.Rename(from, to, err);
}

bool OverlayFileSystem::RemoveFile(const std::string& path, std::string* err) {
  return upper_.RemoveFile(path, err);
}

}  // namespace bm
