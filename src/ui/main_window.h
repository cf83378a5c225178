// The main window: every setting of the current project, the two template
// lists with their New, Edit and Delete commands, the File and Output
// menus, and the button that starts a generation run.
//
// The project's settings live in the controls. When the program sets a
// control's value, that control's own handling runs at once, exactly as for
// the user; File > New relies on this and clears the changed flag last.
#ifndef BRINDLEMARK_UI_MAIN_WINDOW_H_
#define BRINDLEMARK_UI_MAIN_WINDOW_H_

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "library/template_kind.h"
#include "window_services/window_system.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace bm {

class BackgroundRun;
class BusyCursor;
class CheckBox;
class ColorButton;
class ComboBox;
class ListBox;
class TemplatePane;
class TextBox;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  /// Builds and loads the window: option lists, template lists, and a new
  /// project, unchanged. Files are reached through `workspace`, every dialog
  /// is asked through `window_system`; both must outlive the window and its
  /// editors.
  MainWindow(const Workspace& workspace, WindowSystem& window_system, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The project file's full path, or "New Project" until it is first saved
  /// or opened.
  std::string projectPath;
  /// True while the project has changes that are not saved.
  bool bProjectDirty = false;

  /// Empties and refills both template lists; nothing is selected after.
  void PopulateTemplates();
  /// File > New: asks about unsaved changes, then the defaults of a new
  /// project. The snippet length is kept.
  void NewProject();
  /// Sets the changed flag and rebuilds the caption.
  void MarkProjectChanged();
  /// "Brindlemark v 1.2  --  " and the project file's name, "*" while changed.
  void UpdateCaption();
  /// The settings the controls show.
  ProjectSettings CurrentSettings() const;

  /// True when the caller may go on (a close, File > New, File > Open).
  bool ConfirmSaveChanges();
  /// File > Save. True when the project was written.
  bool SaveProject();
  /// File > Save As...: the Save dialog, then the project is saved there
  /// and that is its path from then on. True when it was written.
  bool SaveProjectAs();
  /// File > Open.
  void OpenProject();
  /// Opens the project file `path` all or nothing, as File > Open does
  /// after its dialog (no question about unsaved changes); a file that does
  /// not fit is reported and nothing changes. True when it was opened.
  bool OpenProjectFile(const std::string& path);

  /// The projects last saved or opened, newest first (at most eight).
  QStringList RecentProjects() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class Folder { kInput, kOutput };

  void CreateControls();
  void CreateFolderFrame(Folder folder, QWidget* parent);
  void CreateMenus();
  void ConnectHandlers();
  void LoadWindow();

  TemplatePane& Pane(TemplateKind kind) const { return *panes_[static_cast<size_t>(kind)]; }
  QLabel* FolderLabel(Folder folder) const;

  /// The one place the project's path and changed flag are set; the
  /// caption follows.
  void SetCurrentProject(const std::string& path, bool changed);

  // Template library.
  void NewTemplate(TemplateKind kind);
  void EditTemplate(TemplateKind kind);
  void DeleteTemplate(TemplateKind kind);
  /// Opens an editor of `kind` on `path`, shown as `name`: with `load`, the
  /// file is read first and a file that cannot be read is reported and no
  /// editor is shown.
  void OpenEditor(TemplateKind kind, const std::string& path, const QString& name, bool load);

  // Settings.
  void OnAlphabeticIndexClick();
  void OnAlphabetizeMenu();
  void OnSingleSpacedMenu();
  void OnNoSpaceMenu();
  void OnOutputNamePicked();
  void OnOutputNameChanged();
  void OnHomePageFocus();
  void BrowseForFolder(Folder folder);
  void OpenFolderInBrowser(Folder folder);
  void StartRun();
  /// Shows the outcome of the run that has just ended.
  void FinishRun();
  /// Disables what would change a run while one goes on, and shows its
  /// progress and Cancel button.
  void SetRunning(bool running);
  /// Cancels a run that goes on and waits for it; no message is shown.
  void StopRun();

  // Setting a control's value; each runs that control's own handling.
  void SelectOutputNamingRow(int row);
  void SetOutputNamingText(const QString& text);
  void SelectSnippetRow(int row);
  void SetFolder(Folder folder, const QString& path);
  void SetAlphabetize(bool ticked);
  void SetLineSpacingMarks(bool single_spaced, bool no_spaces);
  void SetFileExtension(const QString& text);
  void SetBackgroundColor(std::int32_t color);
  void SetHomePage(const QString& text);

  /// A message box with OK alone.
  void Tell(const QString& text, const QString& title, MessageIcon icon);

  // Project files.
  FileDialogRequest ProjectDialogRequest(const QString& title) const;
  void ApplyProjectSettings(const ProjectSettings& settings);
  /// False, having said why, when a setting holds a text a project file
  /// cannot store.
  bool SettingsCanBeStored();
  /// Writes the current settings to `path`; on success it becomes the
  /// project's path and the most recent project.
  bool SaveProjectTo(const std::string& path);
  void RememberRecentProject(const std::string& path);
  void OpenRecentProject(const QString& path);
  void RebuildRecentMenu();

  // The site.
  /// The output folder's index page, or "" when there is none.
  std::string IndexPagePath() const;
  /// Output > View Site is enabled while the output folder holds the index page.
  void UpdateViewSite();
  void ViewSite();

  Workspace workspace_;
  WindowSystem& window_system_;
  /// The project file last chosen in the Save or Open dialog, proposed again by both.
  QString lastProjectFile_;
  bool centred_ = false;

  std::array<TemplatePane*, 2> panes_{};
  QLabel* lblInput_ = nullptr;
  QLabel* lblOutput_ = nullptr;
  CheckBox* chkAlphabeticIndex_ = nullptr;
  ComboBox* cmbExtension_ = nullptr;
  ColorButton* cbColor_ = nullptr;
  TextBox* txtHomePage_ = nullptr;
  ComboBox* cmbOutputName_ = nullptr;
  ComboBox* cmbSnippet_ = nullptr;
  QToolButton* cmdOpenInput_ = nullptr;
  QToolButton* cmdBroweInput_ = nullptr;
  QToolButton* cmdOpenOutput_ = nullptr;
  QToolButton* cmdBrowseOutput_ = nullptr;
  QToolButton* cmdStart_ = nullptr;
  QToolButton* cmdExit_ = nullptr;

  QAction* mnuNew_ = nullptr;
  QAction* mnuSave_ = nullptr;
  QAction* mnuOpen_ = nullptr;
  QAction* mnuSaveAs_ = nullptr;
  QMenu* mnuRecent_ = nullptr;
  QAction* mnuViewSite_ = nullptr;
  QAction* mnuExit_ = nullptr;
  QAction* mnuAlphabetize_ = nullptr;
  QAction* mnuNoSpace_ = nullptr;
  QAction* mnuSingleSpaced_ = nullptr;

  // The run that goes on, if any.
  std::unique_ptr<BackgroundRun> run_;
  std::unique_ptr<BusyCursor> busy_;
  QTimer* runTimer_ = nullptr;
  QProgressBar* prgRun_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_MAIN_WINDOW_H_
