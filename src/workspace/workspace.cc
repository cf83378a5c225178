/*
 * Keeps the file system by pointer, and the application folder as WithTrailingSlash gives it.
 */
#include "workspace/workspace.h"

#include "workspace/path.h"

namespace bm {

Workspace::Workspace(FileSystem& fs, std::string app_folder, std::string record_folder)
    : fs_(&fs),
      app_folder_(WithTrailingSlash(app_folder)),
      record_folder_(std::move(record_folder)) {}

}  // namespace bm
