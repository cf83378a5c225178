// The project file: the twelve settings of a project, one a line.
#ifndef BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
#define BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_

#include <string>
#include <string_view>
#include <variant>

#include "workspace/project_settings.h"

namespace bm {

/// Why a project file could not be read: the number of the first bad line
/// (1-12) and a short reason.
struct ProjectFileError {
  int line = 0;
  std::string reason;
};

/// The twelve lines of `settings`, each ended by CR LF.
std::string FormatProjectFile(const ProjectSettings& settings);

/// Reads a project file's bytes and checks every line before anything is
/// applied. Template positions must be -1 or lie inside lists of the given
/// sizes. Yields the whole settings record, or the first bad line and why.
std::variant<ProjectSettings, ProjectFileError> ParseProjectFile(std::string_view bytes,
                                                                 int article_templates,
                                                                 int index_templates);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
