// Project files on disk: loading one (the file read, its lines checked and
// its template positions taken in the workspace's template lists) and
// saving one (checked, then written through a temporary file). The window
// and the headless command both go through here; they keep only their
// dialogs and messages.
#ifndef BRINDLEMARK_LIBRARY_PROJECT_STORE_H_
#define BRINDLEMARK_LIBRARY_PROJECT_STORE_H_

#include <optional>
#include <string>
#include <variant>

#include "workspace/project_file.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// A project as loaded: its settings and the names of the templates at its
/// positions (nothing for -1), and the templates it names that are gone
/// ("" where none is), whose kind then has no template chosen.
struct LoadedProject {
  ProjectSettings settings;
  std::optional<std::string> articleTemplate;
  std::optional<std::string> indexTemplate;
  TemplateNames missing;
};

/// Line 0 of a load error: the file itself could not be read.
inline constexpr int kProjectFileUnreadable = 0;

/// Reads and checks the project file `path`. Nothing is yielded but the
/// whole project, or the first bad line and why (line kProjectFileUnreadable
/// with the system's reason when the file cannot be read). A template named
/// on line 13 or 14 that exists is chosen by its name, wherever it now
/// stands in its list; one that is gone chooses none and is named in
/// `missing`; without a name lines 1 and 2 choose by position.
std::variant<LoadedProject, ProjectFileError> LoadProject(const Workspace& workspace,
                                                          const std::string& path);

/// Why a project was not saved: a setting whose text would not read back
/// as written (`setting` names it, `reason` says why), or the system's
/// reason the file could not be written (`setting` empty).
struct ProjectSaveError {
  std::string setting;
  std::string reason;
};

/// Writes `settings`, and the chosen templates' names on lines 13 and 14, to
/// `path` through a temporary file renamed over the old one, so a failed
/// save never loses the project that was there. Nothing is written when a
/// setting cannot be stored.
std::optional<ProjectSaveError> SaveProject(const Workspace& workspace, const std::string& path,
                                            const ProjectSettings& settings,
                                            const TemplateNames& names = {});

}  // namespace bm

#endif  // BRINDLEMARK_LIBRARY_PROJECT_STORE_H_
