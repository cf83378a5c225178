// Start-up of the program: the five working folders in the application folder.
#ifndef BRINDLEMARK_WORKSPACE_STARTUP_H_
#define BRINDLEMARK_WORKSPACE_STARTUP_H_

#include <array>
#include <string_view>

#include "workspace/workspace.h"

namespace bm {

/// The working folders, in the order start-up creates them. Other parts of
/// the program name them in lower case ("input", "articletemplates"); names
/// are found without regard to case, so each is one folder.
inline constexpr std::array<std::string_view, 5> kWorkingFolders = {
    "Input", "Output", "ArticleTemplates", "IndexTemplates", "Projects"};

/// Creates the working folders inside the application folder, ignoring
/// every failure.
void CreateWorkingFolders(const Workspace& workspace);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_STARTUP_H_
