// The main window: every setting of the current project, the two template
// lists with their New, Edit and Delete commands, the File and Output
// menus, and the button that starts a generation run.
//
// The project lives in a ProjectSession, not in the controls: the window
// shows the session, and every edit the user makes in a control goes to the
// session, which tells the window what to show again. What a control
// reports while the window is showing the session is no edit.
#ifndef BRINDLEMARK_UI_MAIN_WINDOW_H_
#define BRINDLEMARK_UI_MAIN_WINDOW_H_

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "library/project_store.h"
#include "library/template_kind.h"
#include "project/project_session.h"
#include "publish/destination.h"
#include "publish/publisher.h"
#include "ui/publish_login.h"
#include "window_services/window_system.h"
#include "workspace/keyring.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace bm {

/// The README's user guide section as an HTML page.
QString UserGuideHtml(const QString& readme);
/// Writes the user guide page into the user's cache folder: its path, or
/// nothing with *error saying why.
std::optional<QString> WriteUserGuide(QString* error);

class BackgroundPublish;

/// The page sizes Output > Page Size offers; 0 is one page.
inline constexpr int kPageSizeChoices[] = {0, 10, 20, 50, 100};
class BackgroundRun;
class BusyCursor;
class CheckBox;
class ColorButton;
class ComboBox;
class ElasticClient;
class TemplatePane;
class TextBox;
class LivePreviewControl;
struct LivePreviewStartError;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  /// Builds the window over `session`, which it shows from then on and
  /// edits through. Every dialog is asked through `window_system`. The
  /// session and the window system must outlive the window and its editors.
  /// The passwords for publishing are kept in `keyring`, which must outlive
  /// the window too.
  MainWindow(ProjectSession& session, WindowSystem& window_system, Keyring& keyring,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  /// File > New: asks about unsaved changes, then a new project.
  void NewProject();
  /// True when the caller may go on (a close, File > New, File > Open):
  /// the project is unchanged, or the user saved it or chose to drop the
  /// changes.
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct FolderControls {
    QLabel* label = nullptr;
    QToolButton* open = nullptr;
    QToolButton* browse = nullptr;
  };

  // Building the window (main_window.cc).
  void CreateControls();
  void CreateFolderFrame(ProjectFolder folder, QWidget* parent);
  /// Says which controls take the room the client has beyond its design.
  void WidenExtensionBox();
  void HeightenColorButton();
  void StretchControls(ElasticClient* client);
  void CreateMenus();
  void FillOptionLists();

  // The session in the controls (main_window_session.cc).
  /// Sends what the user does with each control to the session.
  void ConnectControls();
  /// Runs `edit` unless the window is showing the session.
  template <class Edit>
  void UserEdit(Edit edit) {
    if (!showing_) edit();
  }
  /// Shows `parts` of the session.
  void ShowSession(ProjectParts parts);
  void ShowCaption();
  void ShowTemplateChoice(TemplateKind kind);
  void ShowFolder(ProjectFolder folder);
  void ShowOutputNaming();
  void ShowRecentProjects();
  void BrowseForFolder(ProjectFolder folder);
  void OpenFolderInBrowser(ProjectFolder folder);
  /// The caret goes after "http://" when the home page box gets the focus.
  void PlaceHomePageCaret();

  // Project files (main_window_project.cc).
  FileDialogRequest ProjectDialogRequest(const QString& title) const;
  // Asks where to save the project (the file name gets ".bkx" when it has
  // no extension) and remembers the answer; nothing when cancelled.
  std::optional<std::string> AskProjectSavePath(const QString& title);
  /// False, having said why, when a setting holds a text a project file
  /// cannot store.
  bool SettingsCanBeStored();
  /// True when `error` is none; otherwise says why `path` was not written.
  bool ReportSave(const std::optional<ProjectSaveError>& error, const std::string& path);
  void OpenRecentProject(std::string path);
  /// Says which templates an opened project names that are gone.
  void ReportMissingTemplates(const TemplateNames& missing);

  // Template library (main_window_templates.cc).
  void NewTemplate(TemplateKind kind);
  void EditTemplate(TemplateKind kind);
  void DeleteTemplate(TemplateKind kind);
  /// Opens an editor of `kind` on `path`, shown as `name`: with `load`, the
  /// file is read first and a file that cannot be read is reported and no
  /// editor is shown.
  void OpenEditor(TemplateKind kind, const std::string& path, const QString& name, bool load);

  // The run and the site (main_window_run.cc).
  void StartRun();
  /// Shows the outcome of the run that has just ended.
  void FinishRun();
  /// Disables what would change a run while one goes on, and shows its
  /// progress and Cancel button.
  void SetRunning(bool running);
  /// Cancels a run that goes on and waits for it; no message is shown.
  void StopRun();
  /// The output folder's index page, or "" when there is none.
  std::string IndexPagePath() const;
  /// The live preview's address while it serves the site, else "".
  std::string LivePreviewAddress() const;
  /// Output > View Site is enabled while the live preview serves the site
  /// or the output folder holds the index page.
  void UpdateViewSite();
  /// Output > View Site: the live preview's address while it serves the
  /// site, else the output folder's index page.
  void ViewSite();

  // Publishing (main_window_publish.cc).
  /// File > Publish, and Show Changes (`dry_run`): the site built, then its
  /// destination made equal to it (asked for first when the project has
  /// none), with at most `max_deletes` removals.
  void StartPublish(bool dry_run, int max_deletes = kDefaultMaxDeletes);
  /// Shows the outcome of the publish that has just ended.
  void FinishPublish();
  /// File > Publish To: asks where the site goes, and the password for it;
  /// false when cancelled or the address names no destination (said so).
  bool AskPublishDestination();
  /// Test Connection: what trying the dialog's fields found, in words.
  QString TestDestination(DestinationAnswer fields);
  /// What connecting to `address` with `password` (none: the keyring's)
  /// found: how many files are there, or why it cannot be reached.
  QString TryDestination(const std::string& address, const std::optional<std::string>& password);
  /// Keeps a password typed for `destination` (the project's `address`):
  /// in the keyring when `remember`, else (or when the keyring fails, said
  /// so) in memory for this window's publishes there.
  void KeepPublishPassword(const Destination& destination, const std::string& address,
                           const std::string& password, bool remember);
  /// What a publish asks on the window's thread: the password for
  /// `destination`, nothing when cancelled; whether to trust a new key.
  std::optional<std::string> AskPublishPassword(const std::string& destination);
  bool AskTrustKey(const std::string& host, const std::string& fingerprint);
  /// How far the publish that goes on is, in the run's progress bar.
  void ShowPublishProgress();

  // Help (main_window_help.cc).
  /// Help > User Guide (F1): the README's guide as a page in the browser.
  void ShowUserGuide();
  void ShowAbout();

  // The live preview (main_window_live_preview.cc).
  /// The labels of the live preview's address and of its last failure, on `client`.
  void CreateLivePreviewArea(QWidget* client);
  /// Output > Live Preview and the address it is shown at.
  void CreateLivePreview();
  /// Output > Live Preview turned on: the site is served and built (and
  /// the browser opened on it once built), or the item turned off again
  /// with a message saying why not.
  void StartLivePreview();
  /// Turns the live preview off, if it is on.
  void StopLivePreview();
  /// The item off and the address gone.
  void ShowLivePreviewOff();
  /// The live preview did not start (again): off, with a message saying why.
  void RefuseLivePreview(const LivePreviewStartError& error);
  /// The session changed while the live preview is on.
  void LivePreviewProjectChanged();
  /// A build of the live preview's ended (its message when it failed).
  void LivePreviewBuilt(const std::string& error);
  /// The address in the window, and why the last build failed (`error`),
  /// or that it did not.
  void ShowLivePreviewAddress(const std::string& error);
  /// The last build's failure, while the preview runs, one failed, and no
  /// run shows its progress in its place.
  void ShowLivePreviewFailure();
  /// A run from the window ended: the open pages show its site or error.
  void ReportToLivePreview(const RunOutcome& outcome);

  /// A message box with OK alone.
  void Tell(const QString& text, const QString& title, MessageIcon icon);

  TemplatePane& Pane(TemplateKind kind) const { return *panes_[static_cast<size_t>(kind)]; }
  const FolderControls& Folder(ProjectFolder folder) const {
    return folders_[static_cast<size_t>(folder)];
  }

  ProjectSession& session_;
  ProjectSession::ListenerId listener_ = 0;
  WindowSystem& window_system_;
  Keyring& keyring_;
  /// The password typed for the destination without remembering it, for
  /// this window's publishes there; forgotten when the destination changes.
  KeptPassword kept_password_;
  /// The project file last chosen in the Save or Open dialog, proposed again by both.
  QString last_project_file_;
  bool placed_ = false;
  ElasticClient* client_ = nullptr;
  /// True while the window shows the session in its controls.
  bool showing_ = false;

  std::array<TemplatePane*, 2> panes_{};
  std::array<FolderControls, 2> folders_{};
  CheckBox* alphabetize_box_ = nullptr;
  ComboBox* extension_box_ = nullptr;
  ColorButton* color_button_ = nullptr;
  TextBox* home_page_box_ = nullptr;
  ComboBox* naming_box_ = nullptr;
  ComboBox* snippet_box_ = nullptr;
  QToolButton* start_button_ = nullptr;
  QToolButton* exit_button_ = nullptr;

  QAction* new_action_ = nullptr;
  QAction* save_action_ = nullptr;
  QAction* open_action_ = nullptr;
  QAction* save_as_action_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QAction* exit_action_ = nullptr;
  QMenu* output_menu_ = nullptr;
  QAction* alphabetize_action_ = nullptr;
  QAction* no_spaces_action_ = nullptr;
  QAction* single_spaced_action_ = nullptr;
  QAction* newest_first_action_ = nullptr;
  QAction* feed_action_ = nullptr;
  QAction* keep_stale_action_ = nullptr;
  QAction* publish_future_action_ = nullptr;
  std::vector<QAction*> page_size_actions_;  // Output > Page Size, one per kPageSizeChoices
  QAction* view_site_action_ = nullptr;
  QAction* live_preview_action_ = nullptr;
  QLabel* live_preview_label_ = nullptr;
  QLabel* live_preview_failure_label_ = nullptr;
  /// Why the live preview's last build failed; empty when it did not.
  QString live_preview_error_;
  std::unique_ptr<LivePreviewControl> live_preview_;
  ProjectSession::ListenerId live_preview_listener_ = 0;
  /// Runs once a change of the session is complete.
  QTimer* live_preview_timer_ = nullptr;
  /// The browser is to be opened on the index page after the next build.
  bool live_preview_opens_browser_ = false;

  QAction* publish_action_ = nullptr;
  QAction* show_changes_action_ = nullptr;
  QAction* publish_to_action_ = nullptr;

  // The run (or publish) that goes on, if any.
  std::unique_ptr<BackgroundRun> run_;
  std::unique_ptr<BackgroundPublish> publish_;
  std::unique_ptr<BusyCursor> busy_;
  QTimer* run_timer_ = nullptr;
  QProgressBar* run_progress_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_MAIN_WINDOW_H_
