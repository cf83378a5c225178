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

/// A setting that a project file cannot store as it stands: its name
/// ("output file name prefix") and why, as words that follow "its " and the
/// name in a sentence ("holds a line break, which a project file cannot
/// store").
struct UnstorableText {
  std::string_view setting;
  std::string reason;
};

/// The first setting whose text would not read back as written, or nothing
/// when ParseProjectFile gives back every setting: a line break would split
/// its line and spoil every line after it, a NUL makes the line unreadable,
/// and a naming prefix made of a number or equal to a scheme's caption reads
/// back as a naming row. Every writer of a project file asks this first.
std::optional<UnstorableText> UnstorableSetting(const ProjectSettings& settings);

/// The twelve lines of `settings`, each ended by CR LF. Check
/// UnstorableSetting first: every text is written as it is.
std::string FormatProjectFile(const ProjectSettings& settings);

/// Reads a project file's bytes and checks every line before anything is
/// applied. Template positions must be -1 or lie inside lists of the given
/// sizes. A line that holds a NUL is refused. Yields the whole settings
/// record, or the first bad line and why.
std::variant<ProjectSettings, ProjectFileError> ParseProjectFile(std::string_view bytes,
                                                                 int article_templates,
                                                                 int index_templates);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
