// The project being worked on: its settings, the two template lists its
// template choices are positions in, the project file's path, whether it
// has changes that are not saved, and the projects opened last.
//
// The main window shows the session and edits it only through it; a run, a
// save, the headless command and the template editor's preview take the
// settings from here. Every rule that ties the settings together lives
// here: which choices exclude each other, and what marks the project
// changed. Listeners hear of every change as it is made, with the parts of
// the project it touched.
#ifndef BRINDLEMARK_PROJECT_PROJECT_SESSION_H_
#define BRINDLEMARK_PROJECT_PROJECT_SESSION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/project_store.h"
#include "library/template_kind.h"
#include "workspace/project_file.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// The path of a project that has never been saved or opened.
inline constexpr std::string_view kNewProjectPath = "New Project";

/// How many recent projects are kept.
inline constexpr std::size_t kRecentProjectCount = 8;

enum class ProjectFolder { kInput, kOutput };

/// A part of the project that a change can touch.
enum class ProjectPart : std::uint8_t {
  kTemplateLists,  // both lists were read again (their choices with them)
  kArticleTemplate,
  kIndexTemplate,
  kInputFolder,
  kOutputFolder,
  kAlphabetize,
  kFileExtension,
  kBackgroundColor,
  kHomePage,
  kLineSpacing,
  kOutputNaming,
  kSnippetLength,
  kNewestFirst,
  kFeedAndSitemap,
  kKeepStalePages,
  kPublishFuture,
  kPageSize,
  kPublishTo,
  kProjectFile,  // the path, or whether there are unsaved changes
  kRecentProjects,
};

/// A set of parts.
class ProjectParts {
 public:
  constexpr ProjectParts() = default;
  constexpr ProjectParts(std::initializer_list<ProjectPart> parts) {
    for (ProjectPart part : parts) bits_ |= Bit(part);
  }
  static constexpr ProjectParts All() {
    ProjectParts all;
    all.bits_ = Bit(ProjectPart::kRecentProjects) * 2 - 1;
    return all;
  }

  constexpr bool has(ProjectPart part) const { return (bits_ & Bit(part)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr ProjectParts& operator|=(ProjectParts other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(const ProjectParts&) const = default;

 private:
  static constexpr std::uint32_t Bit(ProjectPart part) {
    return std::uint32_t{1} << static_cast<unsigned>(part);
  }
  std::uint32_t bits_ = 0;
};

/// Where the list of recent projects is kept between runs of the program.
class RecentProjectsStore {
 public:
  virtual ~RecentProjectsStore() = default;
  /// The paths kept, newest first.
  virtual std::vector<std::string> Load() const = 0;
  virtual void Store(const std::vector<std::string>& paths) = 0;
};

class ProjectSession {
 public:
  using Listener = std::function<void(ProjectParts)>;
  using ListenerId = std::size_t;

  /// A new project, unchanged, over the template lists `workspace` holds
  /// now. The recent projects are read from `recent` and kept there (only
  /// in the session without one). `recent` must outlive the session.
  explicit ProjectSession(const Workspace& workspace, RecentProjectsStore* recent = nullptr);

  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  // ----- What the session holds

  const Workspace& workspace() const { return workspace_; }
  const ProjectSettings& settings() const { return settings_; }
  const std::string& folder(ProjectFolder which) const;
  /// The kind's template names, sorted as the lists show them.
  const std::vector<std::string>& templateNames(TemplateKind kind) const;
  /// The position of the kind's chosen template, -1 for none.
  int chosenTemplate(TemplateKind kind) const;
  /// The file name of the kind's chosen template, nothing for none.
  std::optional<std::string> chosenTemplateName(TemplateKind kind) const;
  /// The project file's full path, or kNewProjectPath.
  const std::string& path() const { return path_; }
  bool isNew() const { return path_ == kNewProjectPath; }
  /// True while the project has changes that are not saved.
  bool changed() const { return changed_; }
  /// The projects last saved or opened, newest first.
  const std::vector<std::string>& recentProjects() const { return recent_; }

  // ----- Listening

  /// `listener` hears of every change from now on, until StopListening.
  ListenerId Listen(Listener listener);
  void StopListening(ListenerId id);

  // ----- Editing the settings
  //
  // Each edit marks the project changed. A choice (a template, a line
  // spacing, a naming row, a snippet length, an option toggled) does so
  // even when it chooses what was chosen; a value that is set (a folder, a
  // text, the colour, alphabetize on or off) only when it differs.

  /// Reads both template lists again, each keeping its chosen template by
  /// name (none when it is gone). Not a change; listeners hear of it only
  /// when a list or a choice is not what it was.
  void RefreshTemplates();
  /// Chooses the template at `position` of the kind's list; any position
  /// outside the list chooses none.
  void ChooseTemplate(TemplateKind kind, int position);
  /// Chooses the kind's template named `name` (its exact name, else one
  /// that differs only in letter case), as ChooseTemplate does. False, and
  /// nothing changes, when the list holds none of that name.
  bool ChooseTemplateNamed(TemplateKind kind, std::string_view name);
  void SetFolder(ProjectFolder which, std::string path);
  /// Alphabetize and Newest First exclude each other: turning one on turns
  /// the other off (listeners hear of both); turning one off leaves the
  /// listing order.
  void SetAlphabetize(bool on);
  void ToggleAlphabetize();
  void ToggleNewestFirst();
  /// Output > Feed and Sitemap.
  void ToggleFeedAndSitemap();
  /// Output > Keep Stale Pages.
  void ToggleKeepStalePages();
  /// Output > Publish Future Posts.
  void TogglePublishFuture();
  /// Output > Page Size: entries per page of the index, 0 for one page;
  /// false, and nothing changes, outside 0 to kLargestPageSize.
  bool SetPageSize(int size);
  /// The two line spacings exclude each other; choosing one never toggles it.
  void ChooseSingleSpaced();
  void ChooseNoSpaces();
  void SetFileExtension(std::string extension);
  /// False, and nothing changes, for a colour outside 0 to 16777215.
  bool SetBackgroundColor(std::int32_t color);
  void SetHomePage(std::string url);
  /// Where the site is published (PublishTo).
  void SetPublishTo(std::string destination);
  /// Picks a row of the naming list: rows 0-2 choose that scheme; the
  /// custom row leaves no row chosen and an empty prefix to be typed. That
  /// row marks the project changed quietly, as typing does.
  void PickOutputNaming(int row);
  /// A typed naming text: no row chosen, the text is the prefix. It marks
  /// the project changed quietly: the flag is set, but listeners hear of
  /// the naming alone, so a caption shows the change at its next rebuild.
  void TypeOutputNaming(std::string text);
  /// Chooses a snippet length row (0-9); any other row is "No Snippets".
  void ChooseSnippetLength(int row);
  /// Marks the project changed, as an edit does.
  void MarkChanged();

  // ----- Project files

  /// A new project: the defaults (a feed and a sitemap among them), "New
  /// Project", unchanged. The snippet length is kept. Nothing is asked: the caller asks about unsaved changes.
  void New();
  /// Opens the project file `path` all or nothing: nothing changes when it
  /// cannot be read or a line does not fit; then the first bad line and why
  /// (line kProjectFileUnreadable with the system's reason when the file
  /// could not be read). The template lists are read again, so the
  /// positions chosen name the templates the file named. A template the
  /// file names that is gone leaves its kind with none chosen; its name is
  /// put in `*missing` ("" for a kind whose template is there). A file that
  /// asks for both Alphabetize and Newest First (only one edited by hand
  /// can) opens newest first, the order its later line names.
  std::optional<ProjectFileError> Open(const std::string& path, TemplateNames* missing = nullptr);
  /// The first setting a project file cannot store as it stands, if any.
  std::optional<UnstorableText> Unstorable() const;
  /// Writes the project to its path; it must have one (not isNew()).
  std::optional<ProjectSaveError> Save();
  /// The first save of a new project: it takes `path` as its own before
  /// it is written, so after a failed write the next Save goes there too.
  std::optional<ProjectSaveError> SaveNew(const std::string& path);
  /// Writes the project to `path`, which becomes its path once written; a
  /// failed write leaves the project's path as it was.
  std::optional<ProjectSaveError> SaveAs(const std::string& path);

  // ----- Recent projects

  /// True, having taken `path` off the recent projects, when no file is
  /// there any more.
  bool ForgetIfGone(const std::string& path);
  void ClearRecentProjects();

 private:
  /// A new project's settings, its folders spelt as on disk.
  ProjectSettings Defaults(std::int16_t snippet_length) const;
  /// Marks the project changed after an edit of `parts`.
  void Changed(ProjectParts parts);
  void Notify(ProjectParts parts);
  std::optional<ProjectSaveError> WriteTo(const std::string& path);
  void Saved(const std::string& path);
  void Remember(const std::string& path);
  void StoreRecent();
  std::int16_t& Chosen(TemplateKind kind);

  Workspace workspace_;
  RecentProjectsStore* recent_store_;
  ProjectSettings settings_;
  std::array<std::vector<std::string>, 2> templates_;
  std::string path_{kNewProjectPath};
  bool changed_ = false;
  std::vector<std::string> recent_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_listener_ = 0;
};

}  // namespace bm

#endif  // BRINDLEMARK_PROJECT_PROJECT_SESSION_H_
