#include "templates/template_library.h"

#include <algorithm>

#include "workspace/file_helpers.h"
#include "workspace/text.h"

namespace bm {

std::string TemplateFolderPath(TemplateKind kind) {
  return AppFolder() + std::string(Info(kind).folder) + kPathSeparator;
}

std::string TemplatePath(TemplateKind kind, std::string_view name) {
  return TemplateFolderPath(kind) + std::string(name);
}

std::vector<std::string> ListTemplateNames(TemplateKind kind) {
  const std::string folder = TemplateFolderPath(kind);
  std::vector<std::string> names;
  for (const std::string& path :
       SplitPathList(FindFiles(AppFolder() + std::string(Info(kind).folder), false,
                               kTemplatePattern))) {
    if (TrimSpaces(path).empty()) continue;
    // The piece starts with the folder as it was given; take it off the front.
    if (path.size() >= folder.size() && EqualsIgnoreCase(path.substr(0, folder.size()), folder))
      names.push_back(path.substr(folder.size()));
    else
      names.push_back(path);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CaseBlindLess(a, b); });
  return names;
}

}  // namespace bm
