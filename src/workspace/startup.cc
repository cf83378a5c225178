/*
 * Creates each working folder, in the listed order, under the workspace's application folder.
 */
#include "workspace/startup.h"

#include "workspace/file_helpers.h"

namespace bm {

void CreateWorkingFolders(const Workspace& workspace) {
  for (std::string_view folder : kWorkingFolders) MakeFolder(workspace.fs(), workspace.Folder(folder));
}

}  // namespace bm
