// The project file: the twelve settings of a project, one a line, then
// the file names of its two templates (lines 13 and 14), which a program
// that reads only twelve lines passes over, then the options a project has
// turned on, one "Name=Value" line each, which a program that reads only
// fourteen lines passes over.
#ifndef BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
#define BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "workspace/project_settings.h"

namespace bm {

/// Why a project file could not be read: the number of the first bad line
/// and a short reason.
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

/// The file names of a project's templates, "" for none (lines 13 and 14).
struct TemplateNames {
  std::string article;
  std::string index;
};

/// The twelve lines, then the template names on lines 13 and 14, then a
/// "Name=True" line for each option that is on (KeepStalePages, NewestFirst,
/// FeedAndSitemap; all are off by default). A name that a line cannot hold
/// (a line break or a NUL in it) is written empty, so the position alone
/// chooses that template.
std::string FormatProjectFile(const ProjectSettings& settings, const TemplateNames& names);

/// Finds a template by the file name line 13 or 14 holds: its position in
/// its kind's sorted list, or nothing when there is none of that name.
struct TemplateLookup {
  std::function<std::optional<int>(std::string_view name)> article;
  std::function<std::optional<int>(std::string_view name)> index;
};

/// Reads a project file's bytes and checks every line before anything is
/// applied. Template positions must be -1 or lie inside lists of the given
/// sizes, unless line 13 (14) names a template: one that `lookup` finds
/// gives its position instead, and one it does not find chooses no template
/// of that kind (-1) and is put in `*missing`, whatever the position line
/// holds. A line that holds a NUL is
/// refused. Options after line 14 come in any order; an unknown name is
/// passed over, a known one with a value that is not True, False or a
/// number is refused. Yields the whole settings record, or the first bad line and why.
std::variant<ProjectSettings, ProjectFileError> ParseProjectFile(
    std::string_view bytes, int article_templates, int index_templates,
    const TemplateLookup& lookup = {}, TemplateNames* missing = nullptr);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROJECT_FILE_H_
