// Where the program works: the file system it reaches the disk through and
// the application folder that holds its working folders. One small value,
// handed to the run, the template library, project files and the windows,
// so nothing in the core reaches for a global and a test can hand in an
// in-memory file system.
#ifndef BRINDLEMARK_WORKSPACE_WORKSPACE_H_
#define BRINDLEMARK_WORKSPACE_WORKSPACE_H_

#include <string>
#include <string_view>

#include "workspace/file_system.h"

namespace bm {

class Workspace {
 public:
  /// `app_folder` is kept ending in "/" (WithTrailingSlash). Runs keep
  /// their build records in `record_folder`; none are kept when it is "".
  Workspace(FileSystem& fs, std::string app_folder, std::string record_folder = {});

  FileSystem& fs() const { return *fs_; }
  /// The application folder, always ending in "/".
  const std::string& app_folder() const { return app_folder_; }
  /// The application folder followed by `name`.
  std::string Folder(std::string_view name) const { return app_folder_ + std::string(name); }
  /// Where runs keep what they read and wrote (the user's cache folder,
  /// never the output folder), or "" for runs that keep no record.
  const std::string& record_folder() const { return record_folder_; }

 private:
  FileSystem* fs_;
  std::string app_folder_;
  std::string record_folder_;
};

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_WORKSPACE_H_
