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

bool OverlayFileSystem::RemoveFile(const std::string& path, std::string* err) {
  return upper_.RemoveFile(path, err);
}

}  // namespace bm
