// A build of the site for the live preview: the generation run, and
// whether it changed any file of the output folder (the run's own count of
// the files it wrote, replaced or removed), so a build that left every page
// as it was sends the browser no reload. Like any run, it redoes only what
// changed since the last one, by the build record.
#ifndef BRINDLEMARK_PROJECT_SITE_BUILD_H_
#define BRINDLEMARK_PROJECT_SITE_BUILD_H_

#include <optional>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "live_preview/page_update.h"
#include "project/project_session.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

struct SiteBuild {
  RunOutcome outcome;
  /// A file of the output folder was written, replaced or removed.
  bool changed = false;
  /// The run's message when it stopped (OutcomeText), empty when it completed.
  std::string error;
};

/// What the live preview is told of a run that ended with `outcome` (and
/// `error`, its message when it stopped): whether it changed a file other
/// than the ones it copied, and the names of those.
RebuildResult RebuildResultOf(const RunOutcome& outcome, std::string error);

/// Runs CreateArticlesAndIndex and says whether it changed the site.
SiteBuild BuildSite(const Workspace& workspace, const ProjectSettings& settings,
                    const std::optional<std::string>& article_template,
                    const std::optional<std::string>& index_template,
                    const RunControl& control = {});

/// Where the live preview of a project works; when one of these changes,
/// the preview starts again on the new ones.
struct SitePlaces {
  /// The folders a build reads, as they are spelt on the disk: the input
  /// folder, both template folders and the project file's folder (none for
  /// a new project).
  std::vector<std::string> sources;
  /// Of those, the ones it reads with their subfolders, watched so: the
  /// input folder, whose files the site copies wherever they lie
  /// ("img/photos/a.png"), and both template folders, where a file a
  /// template links to may lie in a subfolder beside it.
  std::vector<std::string> sourceTrees;
  /// The output folder, as it is spelt on the disk.
  std::string output;
  /// The extension of the site's pages.
  std::string extension;

  bool operator==(const SitePlaces&) const = default;
};

SitePlaces SitePlacesOf(const ProjectSession& session);
/// The places of a project with `settings` whose file is at `project_file`
/// (none for a new project).
SitePlaces SitePlacesOf(const Workspace& workspace, const ProjectSettings& settings,
                        const std::optional<std::string>& project_file);

}  // namespace bm

#endif  // BRINDLEMARK_PROJECT_SITE_BUILD_H_
