// The project file: the twelve settings of a project, one a line.
#ifndef BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
#define BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_

#include <optional>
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

/// The name of the first setting whose text a project file cannot hold (a
/// line break would split its line and spoil every line after it), or
/// nothing when every setting can be stored.
std::optional<std::string_view> UnstorableSetting(const ProjectSettings& settings);

/// The twelve lines of `settings`, each ended by CR LF. Check
/// UnstorableSetting first: a text with a line break is written as it is.
std::string FormatProjectFile(const ProjectSettings& settings);

/// Reads a project file's bytes and checks every line before anything is
/// applied. Template positions must be -1 or lie inside lists of the given
/// sizes. Yields the whole settings record, or the first bad line and why.
std::variant<ProjectSettings, ProjectFileError> ParseProjectFile(std::string_view bytes,
                                                                 int article_templates,
                                                                 int index_templates);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
