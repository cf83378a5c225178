// A file system that reads through to another one and keeps everything it
// writes in memory: a run on it reads the real articles and templates and
// leaves the disk as it was. Paths held in memory (written, or put there
// beforehand) hide the same paths below.
#ifndef BRINDLEMARK_WORKSPACE_OVERLAY_FILE_SYSTEM_H_
#define BRINDLEMARK_WORKSPACE_OVERLAY_FILE_SYSTEM_H_

#include "workspace/file_system.h"
#include "workspace/memory_file_system.h"

namespace bm {

class OverlayFileSystem : public FileSystem {
 public:
  /// Reads from `upper` where it has the path, else from `lower`; every
  /// change goes to `upper`. Both must outlive this.
  OverlayFileSystem(FileSystem& lower, MemoryFileSystem& upper) : lower_(lower), upper_(upper) {}

  FileInfo Stat(const std::string& path, bool follow_links = true) override;
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, FileError* err) override;
  bool MakeDir(const std::string& path, FileError* err) override;
  std::unique_ptr<ReadableFile> OpenFile(const std::string& path, bool follow_links,
                                         FileError* err) override;
  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  const NewFileOptions& options, FileError* err) override;
  bool Rename(const std::string& from, const std::string& to, FileError* err) override;
  bool RemoveFile(const std::string& path, FileError* err) override;
  bool Sync(const std::string& path, FileError* err) override;
  /// Every change stays in memory, where no other run sees it: nothing to
  /// keep out.
  std::unique_ptr<FolderLock> LockFolder(const std::string& path, FileError* err) override;

 private:
  bool InUpper(const std::string& path) { return upper_.Stat(path).kind != FileKind::kMissing; }
  // Fails with kExists when `lower` has something at `path`.
  bool FreeBelow(const std::string& path, FileError* err);

  FileSystem& lower_;
  MemoryFileSystem& upper_;
};

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_OVERLAY_FILE_SYSTEM_H_
