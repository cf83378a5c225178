// The main window's project files: the save question, File > New, Save,
// Save As, Open and the recent projects. The session does the work; the
// window asks the dialogs and says what went wrong.
#include <QStringList>
#include <optional>
#include <string>
#include <utility>

#include "ui/main_window.h"
#include "window_services/text_codec.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

// A project file chosen in the Save dialog: ".bkx" is added to a name
// without an extension, so that Open's filter shows the file.
std::string WithProjectExtension(const QString& chosen) {
  std::string path = ToLocalPath(chosen);
  // name is the index just past the last slash; with no slash, npos plus one wraps to 0, so the
  // whole path counts as the name.
  const std::size_t name = path.find_last_of('/') + 1;
  // Only a dot in the last component counts: "dotted.dir/plain" becomes "dotted.dir/plain.bkx",
  // while "site.old" is kept as typed.
  if (path.find('.', name) == std::string::npos) path += ".bkx";
  return path;
}

}  // namespace

void MainWindow::NewProject() {
  // A declined or dismissed save question leaves the project and the live preview as they were.
  if (!ConfirmSaveChanges()) return;
  // Stopped before the session is replaced, since the served site is the project being left.
  StopLivePreview();
  session_.New();
}

bool MainWindow::ConfirmSaveChanges() {
  // An unchanged project needs no question, so the caller goes on at once.
  if (!session_.changed()) return true;
  const MessageButton answer = window_system_.ShowMessage(
      this, {"Would you like to save your changes to this project?", "Save Changes?",
             MessageIcon::kQuestion, MessageButtons::kYesNo, MessageButton::kYes});
  // Yes goes on only if the save succeeds, so a failed or cancelled save also stops the caller.
  if (answer == MessageButton::kYes) return SaveProject();
  // No drops the changes; a box closed without an answer stops the caller.
  return answer == MessageButton::kNo;
}

FileDialogRequest MainWindow::ProjectDialogRequest(const QString& title) const {
  const Workspace& workspace = session_.workspace();
  FileDialogRequest request;
  request.title = title;
  // The projects folder is resolved against the workspace's file system into a local path the
  // dialog can open.
  request.initialFolder = FromLocalPath(ResolvePath(workspace.fs(), workspace.Folder("projects")));
  request.filterDescription = "Brindlemark Project";
  request.filterPattern = "*.bkx";
  // Each showing proposes the file last chosen in either dialog.
  request.proposedFile = last_project_file_;
  return request;
}

bool MainWindow::SettingsCanBeStored() {
  // Checked before any dialog, so a text that cannot be written stops the save without asking for
  // a path.
  const std::optional<UnstorableText> unstorable = session_.Unstorable();
  if (!unstorable) return true;
  // %1 is the setting's name, used in both sentences; %2 is the reason.
  Tell(QString("The project cannot be saved: its %1 %2.\n\nChange the %1, then save again.")
           .arg(FromText(unstorable->setting), FromText(unstorable->reason)),
       "Save Failed!", MessageIcon::kCritical);
  return false;
}

bool MainWindow::ReportSave(const std::optional<ProjectSaveError>& error,
                            const std::string& path) {
  if (!error) return true;
  // A setting that cannot be stored was caught before any dialog.
  Tell(QString("The project could not be saved to \"%1\":\n%2")
           .arg(FromLocalPath(path), FromText(error->reason)),
       "Save Failed!", MessageIcon::kCritical);
  return false;
}

std::optional<std::string> MainWindow::AskProjectSavePath(const QString& title) {
  FileDialogRequest request = ProjectDialogRequest(title);
  // The dialog may add "bkx" itself; WithProjectExtension adds it only if the name still has no
  // extension.
  request.confirmOverwrite = true;
  request.defaultSuffix = "bkx";
  const std::optional<QString> chosen = window_system_.SaveFileDialog(this, request);
  if (!chosen) return std::nullopt;
  std::string path = WithProjectExtension(*chosen);
  // Remembered with the extension added, so the next dialog proposes the file as it was written.
  last_project_file_ = FromLocalPath(path);
  return path;
}

bool MainWindow::SaveProject() {
  if (!SettingsCanBeStored()) return false;
  // A project already on disk is written to its own path with no dialog; only a new one asks where
  // to go.
  if (!session_.isNew()) return ReportSave(session_.Save(), session_.path());
  const std::optional<std::string> path = AskProjectSavePath("Save Project as...");
  // A cancelled dialog returns false without writing anything.
  return path && ReportSave(session_.SaveNew(*path), *path);
}

bool MainWindow::SaveProjectAs() {
  if (!SettingsCanBeStored()) return false;
  const std::optional<std::string> path = AskProjectSavePath("Save Project As...");
  return path && ReportSave(session_.SaveAs(*path), *path);
}

void MainWindow::OpenProject() {
  if (!ConfirmSaveChanges()) return;
  FileDialogRequest request = ProjectDialogRequest("Open Project...");
  request.mustExist = true;
  const std::optional<QString> chosen = window_system_.OpenFileDialog(this, request);
  if (!chosen) return;
  // Remembered even if opening fails, so the next dialog proposes this file again.
  last_project_file_ = *chosen;
  // The result is dropped here because OpenProjectFile reports any failure itself.
  OpenProjectFile(ToLocalPath(*chosen));
}

bool MainWindow::OpenProjectFile(const std::string& path) {
  TemplateNames missing;
  // The session fills missing with the template names from the file that it did not find.
  const std::optional<ProjectFileError> error = session_.Open(path, &missing);
  if (!error) {
    StopLivePreview();  // another project: its site is not the one shown
    ReportMissingTemplates(missing);
    return true;
  }
  const QString shown = FromLocalPath(path);
  // An unreadable file has no line to name; any other error names the line that was refused.
  if (error->line == kProjectFileUnreadable) {
    Tell(QString("The project file \"%1\" could not be read:\n%2")
             .arg(shown, FromText(error->reason)),
         "Open Failed!", MessageIcon::kExclamation);
  } else {
    // Filling all three markers in one arg call means a "%1" inside the path is not replaced
    // again.
    Tell(QString("The project file \"%1\" could not be opened: line %2: %3.\n\n"
                 "Nothing was changed.")
             .arg(shown, QString::number(error->line), FromText(error->reason)),
         "Open Failed!", MessageIcon::kExclamation);
  }
  return false;
}

void MainWindow::ReportMissingTemplates(const TemplateNames& missing) {
  QStringList lines;
  // Pointers pair each name with its kind's word so one loop builds both lines; an empty name
  // means that template was found.
  for (const auto& [name, kind] : {std::pair(&missing.article, "article"),
                                   std::pair(&missing.index, "index")}) {
    if (name->empty()) continue;
    lines << QString("The project names the %1 template \"%2\", which is no longer in the %1 "
                     "templates folder.")
                 .arg(kind, FromLocalPath(*name));
  }
  // Nothing missing: no message at all.
  if (lines.isEmpty()) return;
  Tell(lines.join("\n") + "\n\nPlease choose the template to use.", "Template Missing",
       MessageIcon::kExclamation);
}

void MainWindow::OpenRecentProject(std::string path) {
  // A vanished file is dropped from the list and reported before the save question, so nobody is
  // asked to save for a project that cannot open.
  if (session_.ForgetIfGone(path)) {
    Tell(QString("The project file \"%1\" no longer exists; it has been removed from the list "
                 "of recent projects.")
             .arg(FromLocalPath(path)),
         "Open Failed!", MessageIcon::kExclamation);
    return;
  }
  if (!ConfirmSaveChanges()) return;
  OpenProjectFile(path);
}

}  // namespace bm
