/*
 * BuildSite runs CreateArticlesAndIndex and reduces its outcome to whether any output file
 * changed, plus the outcome's text when the run did not complete. RebuildResultOf turns an outcome
 * into what the live preview is told. SitePlacesOf gathers the resolved folders a build reads and
 * writes, adding the project file's folder only for a project that is not new.
 */
#include "project/site_build.h"

#include "library/template_library.h"
#include "report/run_report.h"
#include "workspace/file_helpers.h"

namespace bm {

SiteBuild BuildSite(const Workspace& workspace, const ProjectSettings& settings,
                    const std::optional<std::string>& article_template,
                    const std::optional<std::string>& index_template,
                    const RunControl& control) {
  SiteBuild build;
  build.outcome =
      CreateArticlesAndIndex(workspace, settings, article_template, index_template, control);
  // Every file the run counts as changed counts here, copies and removals included.
  build.changed = build.outcome.filesChanged > 0;
  // The error stays empty when the run completed.
  if (!build.outcome.completed()) build.error = OutcomeText(build.outcome);
  return build;
}

RebuildResult RebuildResultOf(const RunOutcome& outcome, std::string error) {
  RebuildResult result;
  // filesChanged counts the copies too: anything beyond them is a page, the
  // index page, the feed or the sitemap, or a file removed.
  result.pagesChanged =
      outcome.filesChanged > 0 &&
      static_cast<std::size_t>(outcome.filesChanged) != outcome.copiedNames.size();
  result.error = std::move(error);
  result.copiedNames = outcome.copiedNames;
  return result;
}

SitePlaces SitePlacesOf(const ProjectSession& session) {
  // A new project has no file yet, so no project folder is passed.
  return SitePlacesOf(session.workspace(), session.settings(),
                      session.isNew() ? std::nullopt : std::optional(session.path()));
}

SitePlaces SitePlacesOf(const Workspace& workspace, const ProjectSettings& settings,
                        const std::optional<std::string>& project_file) {
  FileSystem& fs = workspace.fs();
  SitePlaces places;
  places.sources.push_back(ResolvePath(fs, settings.inputFolder));
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex})
    places.sources.push_back(ResolvePath(fs, TemplateFolderPath(workspace, kind)));
  // Copied before the project file's folder is appended, so sourceTrees holds only the input
  // folder and the two template folders.
  places.sourceTrees = places.sources;
  if (project_file) places.sources.push_back(ResolvePath(fs, FolderOf(*project_file)));
  places.output = ResolvePath(fs, settings.outputFolder);
  places.extension = settings.fileExtension;
  return places;
}

}  // namespace bm
