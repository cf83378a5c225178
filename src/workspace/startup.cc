#include "workspace/startup.h"

#include <string>

#include "workspace/file_helpers.h"

namespace bm {

void CreateWorkingFolders() {
  const std::string app = AppFolder();
  for (std::string_view folder : kWorkingFolders) MakeFolder(app + std::string(folder));
}

}  // namespace bm
