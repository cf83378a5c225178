/*
 * Layers a MemoryFileSystem over another FileSystem. Each read asks the upper layer first and
 * falls back to the lower one. Every change goes only to the upper layer. Creating a file or
 * folder first checks that neither layer holds the name, so nothing made above can hide an entry
 * below.
 */
#include "workspace/overlay_file_system.h"

#include <cerrno>

namespace bm {

// Any entry above wins, even a different kind of entry from the one below.
FileInfo OverlayFileSystem::Stat(const std::string& path, bool follow_links) {
  FileInfo info = upper_.Stat(path, follow_links);
  return info.kind != FileKind::kMissing ? info : lower_.Stat(path, follow_links);
}

bool OverlayFileSystem::ListDir(const std::string& dir, std::vector<DirEntry>* entries,
                                FileError* err) {
  // A folder held above is listed from above alone, so names that exist only below do not appear
  // in that listing.
  return InUpper(dir) ? upper_.ListDir(dir, entries, err) : lower_.ListDir(dir, entries, err);
}

bool OverlayFileSystem::FreeBelow(const std::string& path, FileError* err) {
  // Links are not followed here, so a link below takes the name even when its target is missing.
  if (lower_.Stat(path, false).kind == FileKind::kMissing) return true;
  if (err) *err = PosixError(path, EEXIST);
  return false;
}

bool OverlayFileSystem::MakeDir(const std::string& path, FileError* err) {
  // Stat checks both layers, so a name taken below also gives EEXIST.
  if (Stat(path, false).kind != FileKind::kMissing) {
    if (err) *err = PosixError(path, EEXIST);
    return false;
  }
  // The folders on the way may stand below only: they are made above too.
  upper_.AddDir(path);
  return true;
}

std::unique_ptr<ReadableFile> OverlayFileSystem::OpenFile(const std::string& path,
                                                          bool follow_links, FileError* err) {
  return InUpper(path) ? upper_.OpenFile(path, follow_links, err)
                       : lower_.OpenFile(path, follow_links, err);
}

bool OverlayFileSystem::CreateFile(const std::string& path,
                                   std::span<const std::string_view> pieces,
                                   const NewFileOptions& options, FileError* err) {
  // The lower layer is checked first, so the upper one is never touched when the name is taken
  // below.
  return FreeBelow(path, err) && upper_.CreateFile(path, pieces, options, err);
}

bool OverlayFileSystem::Rename(const std::string& from, const std::string& to, FileError* err) {
  // Rename, removal and sync act on the upper layer only, so the lower file system is never
  // changed.
  return upper_.Rename(from, to, err);
}

bool OverlayFileSystem::RemoveFile(const std::string& path, FileError* err) {
  return upper_.RemoveFile(path, err);
}

// The lock holds nothing and ignores its path and error arguments.
std::unique_ptr<FolderLock> OverlayFileSystem::LockFolder(const std::string&, FileError*) {
  return std::make_unique<FolderLock>();
}

bool OverlayFileSystem::Sync(const std::string& path, FileError* err) {
  return upper_.Sync(path, err);
}

}  // namespace bm
