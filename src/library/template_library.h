// The template library's file operations: where each kind's templates live,
// which of them the lists show, and the file side of New, Edit and Delete.
// The windows call these; nothing here shows a message.
#ifndef BRINDLEMARK_LIBRARY_TEMPLATE_LIBRARY_H_
#define BRINDLEMARK_LIBRARY_TEMPLATE_LIBRARY_H_

#include <string>
#include <string_view>
#include <vector>

#include "library/template_kind.h"
#include "workspace/file_system.h"
#include "workspace/replace_file.h"
#include "workspace/workspace.h"

namespace bm {

/// Pattern of the names the template lists show.
inline constexpr std::string_view kTemplatePattern = "*.ht*";

/// The kind's folder: the application folder + "articletemplates/" or
/// "indextemplates/".
std::string TemplateFolderPath(const Workspace& workspace, TemplateKind kind);

/// The full path of the template `name` of `kind`.
std::string TemplatePath(const Workspace& workspace, TemplateKind kind, std::string_view name);

/// The names (without folder) of the kind's templates matching "*.ht*",
/// sorted as the template lists show them (CaseBlindLess). A missing or
/// unreadable folder gives an empty list.
std::vector<std::string> ListTemplateNames(const Workspace& workspace, TemplateKind kind);

/// The file name New makes of a typed name: the name followed by ".html"
/// when it holds no "." anywhere, otherwise exactly as typed (spaces kept).
std::string NewTemplateFileName(std::string_view typed);

/// Why `name` cannot name a file inside a template folder: it holds "/",
/// "\" or a NUL byte, or it is "." or "..". Empty when the name is usable.
std::string TemplateNameProblem(std::string_view name);

/// The file a template name leads to.
struct TemplateLocation {
  /// The path to open and save. When a template of that name exists in
  /// another letter case, this is the existing file's path, so the editor
  /// works on that file rather than making a second one beside it.
  std::string path;
  /// True when a file (not a folder) is there that is neither hidden nor a
  /// system file, found without regard to letter case.
  bool exists = false;
};
TemplateLocation LocateTemplate(const Workspace& workspace, TemplateKind kind,
                                std::string_view name);

/// Deletes the template `name` of `kind`. False, with *err, when it could
/// not be deleted.
bool DeleteTemplate(const Workspace& workspace, TemplateKind kind, std::string_view name,
                    FileError* err);

/// Saves `bytes` as the template file `path` (its folder found without
/// regard to case), replacing the old file whole, on the disk once this
/// returns (ReplacePolicy::kSavedDocument). *done tells a new file from a
/// replaced one.
bool SaveTemplate(const Workspace& workspace, const std::string& path, std::string_view bytes,
                  FileWrite* done, FileError* err);

}  // namespace bm

#endif  // BRINDLEMARK_LIBRARY_TEMPLATE_LIBRARY_H_
