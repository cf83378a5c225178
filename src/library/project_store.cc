/*
 * Loads and saves project files through the workspace's file system. LoadProject reads the bytes
 * and lists both template kinds. It lets ParseProjectFile resolve template names through two
 * finder callbacks over those lists, then turns the chosen positions back into names. SaveProject
 * refuses settings that UnstorableSetting flags before formatting anything, then writes the
 * formatted text with ReplaceFile.
 */
#include "library/project_store.h"

#include <functional>
#include <vector>

#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/replace_file.h"
#include "workspace/text.h"

namespace bm {
namespace {

std::optional<std::string> TemplateAt(const std::vector<std::string>& names, int position) {
  // Any position outside the list, -1 included, gives no name.
  if (position < 0 || position >= static_cast<int>(names.size())) return std::nullopt;
  return names[static_cast<std::size_t>(position)];
}

// Finds `name` in a sorted template list: the exact name, else one equal to
// it without regard to letter case.
std::function<std::optional<int>(std::string_view)> FinderIn(const std::vector<std::string>& names) {
  // The lambda holds `names` by reference, so the list must outlive every call. In LoadProject
  // both lists live until parsing returns. An exact match anywhere beats a case-blind one earlier
  // in the list: with {"B.html", "b.html"}, "b.html" finds 1, not 0.
  return [&names](std::string_view name) -> std::optional<int> {
    for (const bool exact : {true, false}) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (exact ? names[i] == name : EqualsIgnoreCase(names[i], name))
          return static_cast<int>(i);
      }
    }
    return std::nullopt;
  };
}

}  // namespace

std::variant<LoadedProject, ProjectFileError> LoadProject(const Workspace& workspace,
                                                          const std::string& path) {
  std::string bytes;
  FileError error;
  if (!ReadFileBytes(workspace.fs(), path, &bytes, &error))
    return ProjectFileError{kProjectFileUnreadable, std::move(error.reason)};

  const std::vector<std::string> articles = ListTemplateNames(workspace, TemplateKind::kArticle);
  const std::vector<std::string> indexes = ListTemplateNames(workspace, TemplateKind::kIndex);
  TemplateNames missing;
  // The list sizes let the parser check positions, and the finders let names found on disk replace
  // them; names not found are written to `missing`.
  auto parsed = ParseProjectFile(bytes, static_cast<int>(articles.size()),
                                 static_cast<int>(indexes.size()),
                                 {FinderIn(articles), FinderIn(indexes)}, &missing);
  if (auto* error = std::get_if<ProjectFileError>(&parsed)) {
    // The reason may quote the damaged line: its control characters show.
    error->reason = EscapeControls(error->reason);
    return std::move(*error);
  }

  LoadedProject project;
  // The error alternative has already returned, so the variant holds settings here.
  project.settings = std::get<ProjectSettings>(std::move(parsed));
  // Positions are turned into names only now, after the parser has settled them against the
  // current lists.
  project.articleTemplate = TemplateAt(articles, project.settings.articleTemplate);
  project.indexTemplate = TemplateAt(indexes, project.settings.indexTemplate);
  project.missing = std::move(missing);
  return project;
}

std::optional<ProjectSaveError> SaveProject(const Workspace& workspace, const std::string& path,
                                            const ProjectSettings& settings,
                                            const TemplateNames& names) {
  if (const std::optional<UnstorableText> unstorable = UnstorableSetting(settings))
    return ProjectSaveError{std::string(unstorable->setting), unstorable->reason};
  const std::string text = FormatProjectFile(settings, names);
  const std::string_view piece = text;
  FileWrite done;
  FileError error;
  // The folder is resolved against the disk and the text goes as a single piece. A write failure
  // leaves `setting` empty, which tells it apart from an unstorable setting.
  if (!ReplaceFile(workspace.fs(), ResolveFolderOf(workspace.fs(), path), std::span(&piece, 1),
                   ReplacePolicy::kSavedDocument, &done, &error))
    return ProjectSaveError{{}, std::move(error.reason)};
  return std::nullopt;
}

}  // namespace bm
