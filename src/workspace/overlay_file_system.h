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

  Kind Stat(const std::string& path) override;
  bool Attributes(const std::string& path, unsigned* attributes) override;
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, std::string* err) override;
  bool MakeDir(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string* contents, std::string* err) override;
  bool WriteFile(const std::string& path, std::string_view contents, std::string* err) override;
  bool ReplaceFile(const std::string& path, std::string_view contents, std::string* err) override;
  Entry Inspect(const std::string& path,
                const std::span<const std::string_view>* expected = nullptr) override;
  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  std::optional<unsigned> mode, std::string* err) override;
  bool Rename(const std::string& from, const std::string& to, std::string* err) override;
  bool RemoveFile(const std::string& path, std::string* err) override;

 private:
  bool InUpper(const std::string& path) { return upper_.Stat(path) != Kind::kMissing; }

  FileSystem& lower_;
  MemoryFileSystem& upper_;
};

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_OVERLAY_FILE_SYSTEM_H_
