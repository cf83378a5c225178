// The generation run: one page per article of the input folder through the
// article template, then the index page through the index template.
#ifndef BRINDLEMARK_GENERATOR_GENERATOR_H_
#define BRINDLEMARK_GENERATOR_GENERATOR_H_

#include <optional>
#include <string>

#include "workspace/project_settings.h"

namespace bm {

enum class OutcomeIcon { kCritical, kExclamation };

/// How a run ended: the one message to show (with the OK button alone) and
/// the number of pages written.
struct RunOutcome {
  std::string message;
  std::string title;
  OutcomeIcon icon = OutcomeIcon::kCritical;
  int pagesWritten = 0;
  /// True for the completion message ("Complete!").
  bool completed() const { return title == "Complete!"; }
};

/// Runs the whole generation for `settings`. The template names are the
/// file names (without folder) of the selected templates, or nothing when
/// none is selected. Nothing is written when a check fails.
RunOutcome CreateArticlesAndIndex(const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_GENERATOR_H_
