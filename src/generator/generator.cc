/*
 * Hands a generation run to SiteRun, built from the workspace, settings and control, and runs it
 * with the two template names.
 */
#include "generator/generator.h"

#include "generator/site_run.h"

namespace bm {

RunOutcome CreateArticlesAndIndex(const Workspace& workspace, const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate,
                                  const RunControl& control) {
  return SiteRun(workspace, settings, control).Run(articleTemplate, indexTemplate);
}

}  // namespace bm
