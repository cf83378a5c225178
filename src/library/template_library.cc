/*
 * Maps each template kind to its folder under the workspace and runs the file operations on
 * templates there through the workspace's file system. Paths are built by appending a name to the
 * folder path, which ends in the separator. ListTemplateNames strips that same prefix back off the
 * found paths. LocateTemplate and SaveTemplate resolve letter case against what is on disk.
 */
#include "library/template_library.h"

#include "workspace/file_helpers.h"

namespace bm {

std::string TemplateFolderPath(const Workspace& workspace, TemplateKind kind) {
  // The trailing separator lets a name be appended directly, as TemplatePath and ListTemplateNames
  // both rely on.
  return workspace.Folder(TemplateFolderName(kind)) + kPathSeparator;
}

std::string TemplatePath(const Workspace& workspace, TemplateKind kind, std::string_view name) {
  return TemplateFolderPath(workspace, kind) + std::string(name);
}

std::vector<std::string> ListTemplateNames(const Workspace& workspace, TemplateKind kind) {
  // FindFiles gives one folder's files in the lists' order, each path the
  // folder as given followed by the name.
  const std::string folder = TemplateFolderPath(workspace, kind);
  std::vector<std::string> names = FindFiles(workspace.fs(), folder, kTemplatePattern);
  // With `folder` "/app/ArticleTemplates/", the found path "/app/ArticleTemplates/a.html" keeps
  // "a.html".
  for (std::string& name : names) name.erase(0, folder.size());
  return names;
}

std::string NewTemplateFileName(std::string_view typed) {
  std::string name(typed);
  // A dot anywhere keeps the name as typed: "trailing." and ".hidden" are unchanged, while "plain"
  // gives "plain.html".
  if (name.find('.') == std::string::npos) name += ".html";
  return name;
}

std::string TemplateNameProblem(std::string_view name) {
  // Only the exact names "." and ".." are refused; "..." and "a..b.html" stay usable.
  if (name == "." || name == "..")
    return "\"" + std::string(name) + "\" names a folder, not a file.";
  // Both separators are refused on every platform, so no name can reach outside the folder.
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "A template name cannot contain \"/\" or \"\\\".";
  if (name.find('\0') != std::string_view::npos)
    return "A template name cannot contain a NUL character.";
  return {};
}

TemplateLocation LocateTemplate(const Workspace& workspace, TemplateKind kind,
                                std::string_view name) {
  TemplateLocation location;
  // The path is built from the name as given; it stays so when no file exists, so a new template
  // takes the typed spelling.
  location.path = TemplatePath(workspace, kind, name);
  location.exists = FileExists(workspace.fs(), location.path);
  // The existing file in whatever letter case it has on disk.
  if (location.exists) location.path = ResolvePath(workspace.fs(), location.path);
  return location;
}

bool DeleteTemplate(const Workspace& workspace, TemplateKind kind, std::string_view name,
                    FileError* err) {
  return DeleteFile(workspace.fs(), TemplatePath(workspace, kind, name), err);
}

bool SaveTemplate(const Workspace& workspace, const std::string& path, std::string_view bytes,
                  FileWrite* done, FileError* err) {
  // Only the folder is resolved against the disk; the file name is used as given in `path`.
  return ReplaceFile(workspace.fs(), ResolveFolderOf(workspace.fs(), path), std::span(&bytes, 1),
                     ReplacePolicy::kSavedDocument, done, err);
}

}  // namespace bm
