#include "project/site_build.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "library/template_library.h"
#include "report/run_report.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

using Stamp = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::int64_t>;

// Every entry of `folder` (not its subfolders, which the run never writes)
// with the file's device, inode, size and modification time. A folder that
// cannot be listed has no entries.
std::map<std::string, Stamp> StampFolder(FileSystem& fs, const std::string& folder) {
  std::map<std::string, Stamp> stamps;
  std::vector<DirEntry> entries;
  FileError ignored;
  if (folder.empty() || !fs.ListDir(folder, &entries, &ignored)) return stamps;
  for (const DirEntry& entry : entries) {
    const FileInfo info = fs.Stat(JoinPath(folder, entry.name), /*follow_links=*/false);
    stamps.emplace(entry.name, Stamp{info.device, info.inode, info.size, info.mtimeNs});
  }
  return stamps;
}

}  // namespace

SiteBuild BuildSite(const Workspace& workspace, const ProjectSettings& settings,
                    const std::optional<std::string>& article_template,
                    const std::optional<std::string>& index_template,
                    const RunControl& control) {
  FileSystem& fs = workspace.fs();
  const std::string folder = ResolvePath(fs, settings.outputFolder);
  const auto before = StampFolder(fs, folder);
  SiteBuild build;
  build.outcome =
      CreateArticlesAndIndex(workspace, settings, article_template, index_template, control);
  build.changed = StampFolder(fs, folder) != before;
  if (!build.outcome.completed()) build.error = OutcomeText(build.outcome);
  return build;
}

SitePlaces SitePlacesOf(const ProjectSession& session) {
  const Workspace& workspace = session.workspace();
  FileSystem& fs = workspace.fs();
  SitePlaces places;
  places.sources.push_back(ResolvePath(fs, session.settings().inputFolder));
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex})
    places.sources.push_back(ResolvePath(fs, TemplateFolderPath(workspace, kind)));
  if (!session.isNew()) places.sources.push_back(ResolvePath(fs, FolderOf(session.path())));
  places.output = ResolvePath(fs, session.settings().outputFolder);
  places.extension = session.settings().fileExtension;
  return places;
}

}  // namespace bm
