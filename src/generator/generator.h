// The generation run: one page per article of the input folder through the
// article template, then the index page through the index template.
#ifndef BRINDLEMARK_GENERATOR_GENERATOR_H_
#define BRINDLEMARK_GENERATOR_GENERATOR_H_

#include <optional>
#include <string>
#include <vector>

#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// How a run ended. Every kind but kCompleted stopped the run; the checks
/// before the first page write nothing.
enum class RunStatus {
  kCompleted,
  kNoArticleTemplate,
  kNoIndexTemplate,
  kInputFolderMissing,
  kOutputFolderMissing,
  kBadExtension,           // subject: the extension
  kInputFolderUnreadable,  // reason: why
  kNoArticles,
  kArticleTemplateUnreadable,  // subject: the template's name; reason: why
  kIndexTemplateUnreadable,    // subject: the template's name; reason: why
  kPageWriteFailed,            // subject: the page's path; reason: why
  kIndexWriteFailed,           // subject: the index page's path; reason: why
};

/// A file the run passed over, or something else it noticed on the way.
struct RunNote {
  std::string path;
  std::string reason;

  bool operator==(const RunNote&) const = default;
};

/// The result of a run, as data; DescribeOutcome renders it.
struct RunOutcome {
  RunStatus status = RunStatus::kCompleted;
  int pagesWritten = 0;
  /// What the status is about (see RunStatus), or empty.
  std::string subject;
  /// The system's reason for a failure, or empty.
  std::string reason;
  /// Notes gathered on the way, in the order they arose.
  std::vector<RunNote> notes;

  bool completed() const { return status == RunStatus::kCompleted; }
};

enum class OutcomeIcon { kCritical, kExclamation };

/// The one message box a run's outcome is shown with (OK alone).
struct RunMessage {
  std::string text;
  std::string title;
  OutcomeIcon icon = OutcomeIcon::kCritical;
};
RunMessage DescribeOutcome(const RunOutcome& outcome);

/// Runs the whole generation for `settings` in `workspace`. The template
/// names are the file names (without folder) of the selected templates, or
/// nothing when none is selected. Nothing is written when a check fails.
RunOutcome CreateArticlesAndIndex(const Workspace& workspace, const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_GENERATOR_H_
