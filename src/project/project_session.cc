/*
 * Holds the open project's settings, the two template name lists that its template choices index
 * into, the project file path, the unsaved-changes flag and the recent-projects list. Edits go
 * through setters that update `settings_` and then call `Changed`, which sets the flag and adds
 * `kProjectFile` before `Notify` calls every listener. Template choices are stored as `int16`
 * positions, so whenever the lists are read again (`RefreshTemplates`, `Open`) the positions must
 * be remapped or replaced by the ones loaded. The recent list stays capped at
 * `kRecentProjectCount` and is written to the store, when there is one, after each change to it.
 */
#include "project/project_session.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"

namespace bm {
namespace {

// `templates_` has two slots, so each kind's enum value must be below 2 to index it.
std::size_t Index(TemplateKind kind) { return static_cast<std::size_t>(kind); }

ProjectPart ChoicePart(TemplateKind kind) {
  return kind == TemplateKind::kArticle ? ProjectPart::kArticleTemplate
                                        : ProjectPart::kIndexTemplate;
}

ProjectPart FolderPart(ProjectFolder which) {
  return which == ProjectFolder::kInput ? ProjectPart::kInputFolder : ProjectPart::kOutputFolder;
}

}  // namespace

ProjectSession::ProjectSession(const Workspace& workspace, RecentProjectsStore* recent)
    : workspace_(workspace), recent_store_(recent) {
  // The lists are read before `Defaults` runs, because `Defaults` passes their sizes to
  // `NewProjectSettings`.
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex})
    templates_[Index(kind)] = ListTemplateNames(workspace_, kind);
  settings_ = Defaults(0);
  if (recent_store_) {
    recent_ = recent_store_->Load();
    // A stored list longer than the cap keeps only its first entries, which are the newest: with
    // 10 stored, the first 8 remain.
    if (recent_.size() > kRecentProjectCount) recent_.resize(kRecentProjectCount);
  }
}

// ---------------------------------------------------------------------------
// What the session holds

const std::string& ProjectSession::folder(ProjectFolder which) const {
  return which == ProjectFolder::kInput ? settings_.inputFolder : settings_.outputFolder;
}

const std::vector<std::string>& ProjectSession::templateNames(TemplateKind kind) const {
  return templates_[Index(kind)];
}

int ProjectSession::chosenTemplate(TemplateKind kind) const {
  return kind == TemplateKind::kArticle ? settings_.articleTemplate : settings_.indexTemplate;
}

std::optional<std::string> ProjectSession::chosenTemplateName(TemplateKind kind) const {
  const int position = chosenTemplate(kind);
  const std::vector<std::string>& names = templateNames(kind);
  // A choice of -1, or a position left past the end of a shorter list, gives no name.
  if (position < 0 || position >= static_cast<int>(names.size())) return std::nullopt;
  return names[static_cast<std::size_t>(position)];
}

// Returns a reference so callers can write either choice field through one expression.
std::int16_t& ProjectSession::Chosen(TemplateKind kind) {
  return kind == TemplateKind::kArticle ? settings_.articleTemplate : settings_.indexTemplate;
}

// ---------------------------------------------------------------------------
// Listening

ProjectSession::ListenerId ProjectSession::Listen(Listener listener) {
  // The counter only grows, so a stale id passed to `StopListening` cannot remove a listener added
  // later.
  const ListenerId id = next_listener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ProjectSession::StopListening(ListenerId id) { listeners_.erase(id); }

void ProjectSession::Notify(ProjectParts parts) {
  // A listener may stop listening, or edit the session, while it hears.
  const std::map<ListenerId, Listener> listeners = listeners_;
  // The `contains` check skips a listener that an earlier one removed during this round; listeners
  // added during the round are missing from the copy and do not hear this change.
  for (const auto& [id, listener] : listeners)
    if (listeners_.contains(id)) listener(parts);
}

void ProjectSession::Changed(ProjectParts parts) {
  changed_ = true;
  // The changed flag is part of `kProjectFile`, so every edit reports that part too.
  parts |= {ProjectPart::kProjectFile};
  Notify(parts);
}

// ---------------------------------------------------------------------------
// Editing the settings

void ProjectSession::RefreshTemplates() {
  bool differs = false;
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    std::vector<std::string> names = ListTemplateNames(workspace_, kind);
    // An unchanged list keeps its choice untouched; only a list that differs has its choice
    // remapped.
    if (names == templates_[Index(kind)]) continue;
    differs = true;
    // The chosen name is read before the list is replaced, because afterwards the old position
    // would index the new list.
    const std::optional<std::string> chosen = chosenTemplateName(kind);
    templates_[Index(kind)] = std::move(names);
    Chosen(kind) = -1;
    if (chosen) {
      const std::vector<std::string>& now = templates_[Index(kind)];
      const auto found = std::find(now.begin(), now.end(), *chosen);
      // Finds the old name in the new list: with "b.html" chosen at 1 and a new list of a, a2, b,
      // the choice becomes 2; a name that is gone leaves -1.
      if (found != now.end()) Chosen(kind) = static_cast<std::int16_t>(found - now.begin());
    }
  }
  // Reading the lists is not an edit, so the changed flag is never set here.
  if (!differs) return;
  Notify({ProjectPart::kTemplateLists, ProjectPart::kArticleTemplate,
          ProjectPart::kIndexTemplate});
}

bool ProjectSession::ChooseTemplateNamed(TemplateKind kind, std::string_view name) {
  const std::vector<std::string>& names = templateNames(kind);
  // The exact pass runs first, so with names A.html and a.html and a request for "a.html",
  // position 1 wins over the case-insensitive match at 0.
  for (const bool exact : {true, false}) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (exact ? names[i] == name : EqualsIgnoreCase(names[i], name)) {
        ChooseTemplate(kind, static_cast<int>(i));
        return true;
      }
    }
  }
  return false;
}

void ProjectSession::ChooseTemplate(TemplateKind kind, int position) {
  const int rows = static_cast<int>(templateNames(kind).size());
  // Any position outside the list is stored as -1, and `Changed` runs even when the choice is the
  // same as before.
  Chosen(kind) = static_cast<std::int16_t>(position >= 0 && position < rows ? position : -1);
  Changed({ChoicePart(kind)});
}

void ProjectSession::SetFolder(ProjectFolder which, std::string path) {
  std::string& folder =
      which == ProjectFolder::kInput ? settings_.inputFolder : settings_.outputFolder;
  // An equal path returns early, so setting the same folder does not mark the project changed.
  if (folder == path) return;
  folder = std::move(path);
  Changed({FolderPart(which)});
}

void ProjectSession::SetAlphabetize(bool on) {
  // `alphabetize` is stored as an integer, so it is compared as a bool; the toggle runs only when
  // the state would actually change.
  if ((settings_.alphabetize != 0) == on) return;
  ToggleAlphabetize();
}

void ProjectSession::ToggleAlphabetize() {
  ::bm::ToggleAlphabetize(settings_);
  // Both parts are reported because the two orders exclude each other, so toggling one can clear
  // the other.
  Changed({ProjectPart::kAlphabetize, ProjectPart::kNewestFirst});
}

void ProjectSession::ToggleNewestFirst() {
  ::bm::ToggleNewestFirst(settings_);
  Changed({ProjectPart::kNewestFirst, ProjectPart::kAlphabetize});
}

void ProjectSession::ToggleFeedAndSitemap() {
  settings_.feedAndSitemap = !settings_.feedAndSitemap;
  Changed({ProjectPart::kFeedAndSitemap});
}

void ProjectSession::ToggleKeepStalePages() {
  settings_.keepStalePages = !settings_.keepStalePages;
  Changed({ProjectPart::kKeepStalePages});
}

void ProjectSession::TogglePublishFuture() {
  settings_.publishFuture = !settings_.publishFuture;
  Changed({ProjectPart::kPublishFuture});
}

bool ProjectSession::SetPageSize(int size) {
  // A rejected size returns false before anything is touched; an accepted size equal to the
  // current one returns true without marking a change.
  if (size < 0 || size > kLargestPageSize) return false;
  if (settings_.pageSize != size) {
    settings_.pageSize = size;
    Changed({ProjectPart::kPageSize});
  }
  return true;
}

void ProjectSession::ChooseSingleSpaced() {
  ::bm::ChooseSingleSpaced(settings_);
  Changed({ProjectPart::kLineSpacing});
}

void ProjectSession::ChooseNoSpaces() {
  ::bm::ChooseNoSpaces(settings_);
  Changed({ProjectPart::kLineSpacing});
}

void ProjectSession::SetFileExtension(std::string extension) {
  if (settings_.fileExtension == extension) return;
  settings_.fileExtension = std::move(extension);
  Changed({ProjectPart::kFileExtension});
}

bool ProjectSession::SetBackgroundColor(std::int32_t color) {
  if (color < 0 || color > kMaxColor) return false;
  // An equal colour counts as accepted but is not a change.
  if (settings_.backgroundColor == color) return true;
  settings_.backgroundColor = color;
  Changed({ProjectPart::kBackgroundColor});
  return true;
}

void ProjectSession::SetPublishTo(std::string destination) {
  if (settings_.publishTo == destination) return;
  settings_.publishTo = std::move(destination);
  Changed({ProjectPart::kPublishTo});
}

void ProjectSession::SetHomePage(std::string url) {
  if (settings_.homePageUrl == url) return;
  settings_.homePageUrl = std::move(url);
  Changed({ProjectPart::kHomePage});
}

void ProjectSession::PickOutputNaming(int row) {
  settings_.outputNaming = ::bm::PickOutputNaming(row);
  // Ordinary rows go through `Changed`, so listeners also hear `kProjectFile` for them.
  if (row != kNamingCustomRow) {
    Changed({ProjectPart::kOutputNaming});
    return;
  }
  // The custom row only makes way for a prefix: it counts as typing one.
  changed_ = true;
  Notify({ProjectPart::kOutputNaming});
}

void ProjectSession::TypeOutputNaming(std::string text) {
  OutputNaming typed = ::bm::TypeOutputNaming(std::move(text));
  if (settings_.outputNaming == typed) return;
  settings_.outputNaming = std::move(typed);
  changed_ = true;
  Notify({ProjectPart::kOutputNaming});
}

void ProjectSession::ChooseSnippetLength(int row) {
  // Any row outside the caption list is stored as row 0.
  const bool valid = row >= 0 && row < static_cast<int>(kSnippetCaptions.size());
  settings_.snippetLength = static_cast<std::int16_t>(valid ? row : 0);
  Changed({ProjectPart::kSnippetLength});
}

// With no parts given, `Changed` still adds `kProjectFile`, so listeners hear only that part.
void ProjectSession::MarkChanged() { Changed({}); }

ProjectSettings ProjectSession::Defaults(std::int16_t snippet_length) const {
  ProjectSettings defaults = NewProjectSettings(
      workspace_.app_folder(), static_cast<int>(templates_[0].size()),
      static_cast<int>(templates_[1].size()), snippet_length);
  // The working folders as spelt on disk ("Input", not "input"): the path
  // is shown, opened and stored, and must name the folder on any system.
  for (std::string* folder : {&defaults.inputFolder, &defaults.outputFolder})
    *folder = ResolvePath(workspace_.fs(), *folder);
  return defaults;
}

// ---------------------------------------------------------------------------
// Project files

void ProjectSession::New() {
  // The current snippet length is passed on so a new project keeps it. Listeners hear every part,
  // but the flag is cleared rather than set.
  settings_ = Defaults(settings_.snippetLength);
  path_ = std::string(kNewProjectPath);
  changed_ = false;
  Notify(ProjectParts::All());
}

std::optional<ProjectFileError> ProjectSession::Open(const std::string& path,
                                                     TemplateNames* missing) {
  std::variant<LoadedProject, ProjectFileError> loaded = LoadProject(workspace_, path);
  // An error returns before any member is touched, which is what makes the open all-or-nothing.
  if (auto* error = std::get_if<ProjectFileError>(&loaded)) return std::move(*error);
  if (missing) *missing = std::get<LoadedProject>(loaded).missing;
  // The positions were taken in the lists as the folders hold them now.
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex})
    templates_[Index(kind)] = ListTemplateNames(workspace_, kind);
  settings_ = std::move(std::get<LoadedProject>(loaded).settings);
  // When both orders are set, Newest First wins and Alphabetize is cleared.
  if (settings_.newestFirst) settings_.alphabetize = 0;
  path_ = path;
  changed_ = false;
  Remember(path);
  Notify(ProjectParts::All());
  return std::nullopt;
}

std::optional<UnstorableText> ProjectSession::Unstorable() const {
  return UnstorableSetting(settings_);
}

std::optional<ProjectSaveError> ProjectSession::WriteTo(const std::string& path) {
  TemplateNames names;
  // A kind with no template chosen is written with an empty name.
  names.article = chosenTemplateName(TemplateKind::kArticle).value_or("");
  names.index = chosenTemplateName(TemplateKind::kIndex).value_or("");
  return SaveProject(workspace_, path, settings_, names);
}

void ProjectSession::Saved(const std::string& path) {
  path_ = path;
  changed_ = false;
  Remember(path);
  Notify({ProjectPart::kProjectFile, ProjectPart::kRecentProjects});
}

std::optional<ProjectSaveError> ProjectSession::Save() {
  std::optional<ProjectSaveError> error = WriteTo(path_);
  // A failed write leaves the path, the flag and the recent list unchanged.
  if (!error) Saved(path_);
  return error;
}

std::optional<ProjectSaveError> ProjectSession::SaveNew(const std::string& path) {
  // The path is taken, and listeners are told, before the write, so it stays even when `Save`
  // fails.
  path_ = path;
  Notify({ProjectPart::kProjectFile});
  return Save();
}

std::optional<ProjectSaveError> ProjectSession::SaveAs(const std::string& path) {
  // The file is written to `path` without adopting it; `Saved` adopts the path only after a
  // successful write.
  std::optional<ProjectSaveError> error = WriteTo(path);
  if (!error) Saved(path);
  return error;
}

// ---------------------------------------------------------------------------
// Recent projects

void ProjectSession::Remember(const std::string& path) {
  // Removes any earlier copy first so a path appears once: with recent a, b, c, remembering b
  // gives b, a, c.
  std::erase(recent_, path);
  recent_.insert(recent_.begin(), path);
  // At the cap, the oldest entry is the one dropped.
  if (recent_.size() > kRecentProjectCount) recent_.resize(kRecentProjectCount);
  StoreRecent();
}

bool ProjectSession::ForgetIfGone(const std::string& path) {
  // A file that still exists leaves the list unchanged and notifies no one.
  if (FileExists(workspace_.fs(), path)) return false;
  std::erase(recent_, path);
  StoreRecent();
  Notify({ProjectPart::kRecentProjects});
  return true;
}

void ProjectSession::ClearRecentProjects() {
  recent_.clear();
  StoreRecent();
  Notify({ProjectPart::kRecentProjects});
}

void ProjectSession::StoreRecent() {
  // Without a store, the list lives only in memory for this session.
  if (recent_store_) recent_store_->Store(recent_);
}

}  // namespace bm
