/*
 * Maps each template kind to its folder under AppFolder() and works on the files there. It builds
 * paths, lists the names the template lists show, completes and checks typed names, locates an
 * existing file and deletes one. Paths are plain concatenations of the folder and the name.
 */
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
  // FindFiles is given the folder without its trailing separator, and its answer is a single path
  // list. SplitPathList splits it, and blank pieces are skipped.
  for (const std::string& path :
       SplitPathList(FindFiles(AppFolder() + std::string(Info(kind).folder), false,
                               kTemplatePattern))) {
    // A piece that does not start with the folder, compared case-blind, is kept whole.
    if (TrimSpaces(path).empty()) continue;
    // The piece starts with the folder as it was given; take it off the front.
    if (path.size() >= folder.size() && EqualsIgnoreCase(path.substr(0, folder.size()), folder))
      names.push_back(path.substr(folder.size()));
    else
      names.push_back(path);
  }
  // CaseBlindLess orders the names without regard to letter case, the order the lists use.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CaseBlindLess(a, b); });
  return names;
}

std::string NewTemplateFileName(std::string_view typed) {
  std::string name(typed);
  // Any dot counts as an extension: "notes" becomes "notes.html", while "notes.htm" and "a.b" stay
  // as typed.
  if (name.find('.') == std::string::npos) name += ".html";
  return name;
}

std::string TemplateNameProblem(std::string_view name) {
  // Each rule gives its own message, and an empty result means the name passed. An empty name
  // passes all three rules.
  if (name == "." || name == "..")
    return "\"" + std::string(name) + "\" names a folder, not a file.";
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "A template name cannot contain \"/\" or \"\\\".";
  if (name.find('\0') != std::string_view::npos)
    return "A template name cannot contain a NUL character.";
  return {};
}

TemplateLocation LocateTemplate(TemplateKind kind, std::string_view name) {
  TemplateLocation location;
  location.path = TemplatePath(kind, name);
  location.exists = FileExists(location.path);
  // The existing file in whatever letter case it has on disk.
  if (location.exists) location.path = ResolvePath(location.path);
  return location;
}

bool DeleteTemplate(TemplateKind kind, std::string_view name, std::string* err) {
  return DeleteFile(TemplatePath(kind, name), err);
}

}  // namespace bm
