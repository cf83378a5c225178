#include "generator/preview.h"

#include <vector>

#include "generator/article_kinds.h"
#include "generator/article_reader.h"
#include "generator/generator.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"
#include "workspace/overlay_file_system.h"
#include "workspace/path.h"
#include "workspace/text.h"

namespace bm {
namespace {

// Where the preview keeps its own files, in memory only.
constexpr const char* kPreviewFolder = "/\x01brindlemark-preview";

// The first file of `folder` that a run makes a page of, or nothing.
std::optional<std::pair<std::string, std::string>> FirstArticle(FileSystem& fs,
                                                                const std::string& folder) {
  std::string bytes;
  const std::string resolved = ResolvePath(fs, folder);
  const ArticleListing listing = ListArticles(fs, resolved, nullptr, nullptr);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const std::string name(listing.Name(i));
    // Read once: the bytes go to the preview, their lines tell an article.
    if (!fs.ReadFile(JoinPath(resolved, name), &bytes, nullptr)) continue;
    if (!ReaderFor(name).Check(bytes)) return std::pair{name, std::move(bytes)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PreviewPage(const Workspace& workspace, TemplateKind kind,
                                       std::string_view template_bytes,
                                       const ProjectSettings& settings, RunOutcome* outcome) {
  MemoryFileSystem memory;
  OverlayFileSystem overlay(workspace.fs(), memory);
  const std::string app = kPreviewFolder;
  const bool article = kind == TemplateKind::kArticle;
  // The template under preview, and an empty one of the other kind.
  memory.AddFile(app + "/" + std::string(TemplateFolderName(kind)) + "/preview.html",
                 template_bytes);
  memory.AddFile(app + "/" +
                     std::string(TemplateFolderName(article ? TemplateKind::kIndex
                                                            : TemplateKind::kArticle)) +
                     "/preview.html",
                 "");
  memory.AddDir(app + "/out");

  ProjectSettings run = settings;
  run.outputFolder = app + "/out";
  // An article template shows one article; an index template the folder's
  // articles as they are. Either falls back on the sample.
  std::optional<std::pair<std::string, std::string>> first;
  if (PathExists(workspace.fs(), settings.inputFolder))
    first = FirstArticle(workspace.fs(), settings.inputFolder);
  if (article || !first) {
    run.inputFolder = app + "/in";
    memory.AddFile(run.inputFolder + "/" + (first ? first->first : "sample.txt"),
                   first ? first->second : std::string(kSampleArticle));
  }

  RunOutcome ran =
      CreateArticlesAndIndex(Workspace(overlay, app), run, "preview.html", "preview.html");
  if (ran.completed()) {
    const std::string index_page = MemoryFileSystem::Normalize(
        JoinPath(run.outputFolder, IndexPageName(run.fileExtension)));
    // A temporary file of a replaced page is among the names written, but
    // is no longer there.
    for (const std::string& written : memory.Written()) {
      if ((written == index_page) == article) continue;
      if (std::optional<std::string> page = memory.Contents(written)) return page;
    }
  }
  if (outcome) *outcome = std::move(ran);
  return std::nullopt;
}

}  // namespace bm
