#include "workspace/workspace.h"

#include "workspace/path.h"

namespace bm {

Workspace::Workspace(FileSystem& fs, std::string app_folder)
    : fs_(&fs), app_folder_(WithTrailingSlash(app_folder)) {}

}  // namespace bm
