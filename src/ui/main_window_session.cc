// The main window's controls and the session: what the user does with a
// control goes to the session, and what the session tells of a change is
// shown in the controls.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "ui/background_publish.h"
#include "ui/background_run.h"
#include "ui/main_window.h"
#include "ui/template_pane.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "workspace/file_helpers.h"
#include "workspace/project_settings.h"
#include "workspace/version.h"

namespace bm {

// Wires every control, menu action and timer to the session or to a window action. Edits made in
// controls go through UserEdit, while menu options call the session directly.
void MainWindow::ConnectControls() {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplatePane* pane = &Pane(kind);
    connect(pane, &TemplatePane::selectionClicked, this, [this, kind] {
      // The kind is captured by value, and the pane's selected row is read when the click comes,
      // not when the lambda is made.
      UserEdit([&] { session_.ChooseTemplate(kind, Pane(kind).selectedRow()); });
    });
    connect(pane, &TemplatePane::newRequested, this, [this, kind] { NewTemplate(kind); });
    connect(pane, &TemplatePane::editRequested, this, [this, kind] { EditTemplate(kind); });
    connect(pane, &TemplatePane::deleteRequested, this, [this, kind] { DeleteTemplate(kind); });
  }
  for (ProjectFolder folder : {ProjectFolder::kInput, ProjectFolder::kOutput}) {
    connect(Folder(folder).browse, &QToolButton::clicked, this,
            [this, folder] { BrowseForFolder(folder); });
    connect(Folder(folder).open, &QToolButton::clicked, this,
            [this, folder] { OpenFolderInBrowser(folder); });
  }

  // The check box sets alphabetizing from its own state, while the menu item toggles it. Either
  // way, ShowSession later sets both controls to the stored value.
  connect(alphabetize_box_, &CheckBox::click, this,
          [this] { UserEdit([this] { session_.SetAlphabetize(alphabetize_box_->isChecked()); }); });
  connect(alphabetize_action_, &QAction::triggered, this,
          [this] { session_.ToggleAlphabetize(); });
  connect(single_spaced_action_, &QAction::triggered, this,
          [this] { session_.ChooseSingleSpaced(); });
  connect(no_spaces_action_, &QAction::triggered, this, [this] { session_.ChooseNoSpaces(); });
  connect(newest_first_action_, &QAction::triggered, this,
          [this] { session_.ToggleNewestFirst(); });
  connect(feed_action_, &QAction::triggered, this, [this] { session_.ToggleFeedAndSitemap(); });
  connect(keep_stale_action_, &QAction::triggered, this,
          [this] { session_.ToggleKeepStalePages(); });
  connect(publish_future_action_, &QAction::triggered, this,
          [this] { session_.TogglePublishFuture(); });
  // Each page-size item carries its size in its data, and that number is what goes to the session.
  for (QAction* size : page_size_actions_)
    connect(size, &QAction::triggered, this,
            [this, size] { session_.SetPageSize(size->data().toInt()); });
  // A typed extension and a picked one alike.
  for (auto signal : {&ComboBox::change, &ComboBox::click}) {
    // Both signals are connected, so a typed extension and a picked one reach the session the same
    // way.
    connect(extension_box_, signal, this, [this] {
      UserEdit([this] { session_.SetFileExtension(ToText(extension_box_->text())); });
    });
  }
  connect(color_button_, &ColorButton::change, this,
          [this] { UserEdit([this] { session_.SetBackgroundColor(color_button_->color()); }); });
  connect(home_page_box_, &TextBox::change, this,
          [this] { UserEdit([this] { session_.SetHomePage(ToText(home_page_box_->text())); }); });
  connect(home_page_box_, &TextBox::gotFocus, this, [this] { PlaceHomePageCaret(); });
  connect(naming_box_, &ComboBox::click, this,
          [this] { UserEdit([this] { session_.PickOutputNaming(naming_box_->selectedRow()); }); });
  connect(naming_box_, &ComboBox::change, this,
          [this] { UserEdit([this] { session_.TypeOutputNaming(ToText(naming_box_->text())); }); });
  connect(snippet_box_, &ComboBox::click, this, [this] {
    UserEdit([this] { session_.ChooseSnippetLength(snippet_box_->selectedRow()); });
  });

  connect(start_button_, &QToolButton::clicked, this, [this] { StartRun(); });
  connect(exit_button_, &QToolButton::clicked, this, [this] { close(); });
  connect(cancel_button_, &QPushButton::clicked, this, [this] {
    // Only the background job that exists is asked to stop. The job ends on its own thread, and
    // the button is disabled so it cannot be pressed again while the job winds down.
    if (run_) run_->Cancel();
    if (publish_) publish_->Cancel();
    cancel_button_->setEnabled(false);
  });
  // The timer polls the background job for its progress. A publish, when there is one, takes
  // precedence over a run.
  connect(run_timer_, &QTimer::timeout, this, [this] {
    if (publish_) {
      ShowPublishProgress();
      return;
    }
    if (!run_) return;
    // A large file (a video) takes a while: the bar follows its bytes.
    if (const int share = run_->copyShare(); share >= 0) {
      run_progress_->setMaximum(1000);
      run_progress_->setValue(share);
      return;
    }
    // The maximum is at least 1, because a QProgressBar whose range is 0 to 0 shows a busy
    // indicator instead of a value.
    run_progress_->setMaximum(std::max(run_->total(), 1));
    run_progress_->setValue(run_->done());
  });

  connect(new_action_, &QAction::triggered, this, [this] { NewProject(); });
  connect(save_action_, &QAction::triggered, this, [this] { SaveProject(); });
  connect(open_action_, &QAction::triggered, this, [this] { OpenProject(); });
  connect(save_as_action_, &QAction::triggered, this, [this] { SaveProjectAs(); });
  connect(view_site_action_, &QAction::triggered, this, [this] { ViewSite(); });
  connect(publish_action_, &QAction::triggered, this, [this] { StartPublish(false); });
  connect(show_changes_action_, &QAction::triggered, this, [this] { StartPublish(true); });
  connect(publish_to_action_, &QAction::triggered, this, [this] { AskPublishDestination(); });
  connect(exit_action_, &QAction::triggered, this, [this] { close(); });
}

// ---------------------------------------------------------------------------
// Showing the session

void MainWindow::ShowSession(ProjectParts parts) {
  // A control set here reports the change as the user's would; showing_
  // keeps that from going back to the session.
  const bool was_showing = showing_;
  // The flag's old value is kept and put back at the end, so a nested call does not clear it while
  // an outer call is still setting controls.
  showing_ = true;
  const ProjectSettings& s = session_.settings();
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    if (parts.has(ProjectPart::kTemplateLists)) Pane(kind).Fill(session_.templateNames(kind));
    const ProjectPart choice = kind == TemplateKind::kArticle ? ProjectPart::kArticleTemplate
                                                              : ProjectPart::kIndexTemplate;
    // A choice is shown again whenever the lists are refilled, as well as when the choice itself
    // changed.
    if (parts.has(ProjectPart::kTemplateLists) || parts.has(choice)) ShowTemplateChoice(kind);
  }
  if (parts.has(ProjectPart::kInputFolder)) ShowFolder(ProjectFolder::kInput);
  if (parts.has(ProjectPart::kOutputFolder)) ShowFolder(ProjectFolder::kOutput);
  if (parts.has(ProjectPart::kAlphabetize)) {
    alphabetize_box_->setValue(s.alphabetize != 0);
    alphabetize_action_->setChecked(s.alphabetize != 0);
  }
  // The box is set only when its text differs, so a box that already holds the stored text is not
  // rewritten.
  if (parts.has(ProjectPart::kFileExtension) &&
      extension_box_->text() != FromText(s.fileExtension)) {
    extension_box_->setText(FromText(s.fileExtension));
  }
  if (parts.has(ProjectPart::kBackgroundColor)) color_button_->setColor(s.backgroundColor);
  if (parts.has(ProjectPart::kHomePage) && home_page_box_->text() != FromText(s.homePageUrl))
    home_page_box_->setText(FromText(s.homePageUrl));
  // Both spacing items are set together, because the spacing part covers both marks.
  if (parts.has(ProjectPart::kLineSpacing)) {
    // A triggered item has toggled its own mark: both are set again.
    single_spaced_action_->setChecked(s.singleSpaced);
    no_spaces_action_->setChecked(s.noSpaces);
  }
  // A triggered option has toggled its own mark: each is set again.
  if (parts.has(ProjectPart::kNewestFirst)) newest_first_action_->setChecked(s.newestFirst);
  if (parts.has(ProjectPart::kFeedAndSitemap)) feed_action_->setChecked(s.feedAndSitemap);
  if (parts.has(ProjectPart::kKeepStalePages)) keep_stale_action_->setChecked(s.keepStalePages);
  if (parts.has(ProjectPart::kPublishFuture))
    publish_future_action_->setChecked(s.publishFuture);
  if (parts.has(ProjectPart::kPageSize))
    for (QAction* size : page_size_actions_) size->setChecked(size->data().toInt() == s.pageSize);
  if (parts.has(ProjectPart::kOutputNaming)) ShowOutputNaming();
  // The snippet row is set only when it differs from the stored length.
  if (parts.has(ProjectPart::kSnippetLength) && snippet_box_->selectedRow() != s.snippetLength)
    snippet_box_->setSelectedRow(s.snippetLength);
  if (parts.has(ProjectPart::kProjectFile)) ShowCaption();
  if (parts.has(ProjectPart::kRecentProjects)) ShowRecentProjects();
  // Whether View Site is enabled depends on the output folder and the extension: the test shows
  // "php" disabling it where "html" enables it.
  if (parts.has(ProjectPart::kOutputFolder) || parts.has(ProjectPart::kFileExtension))
    UpdateViewSite();
  showing_ = was_showing;
}

void MainWindow::ShowCaption() {
  // Gives captions such as "Brindlemark v 1.2  --  site.bkx", with "*" added while changes are
  // unsaved.
  QString caption = QString("Brindlemark v %1.%2  --  ").arg(kVersionMajor).arg(kVersionMinor);
  caption += FromLocalPath(FileNameOf(session_.path()));
  if (session_.changed()) caption += QLatin1Char('*');
  setWindowTitle(caption);
}

void MainWindow::ShowTemplateChoice(TemplateKind kind) {
  const int chosen = session_.chosenTemplate(kind);
  // A pane is only reselected when its row differs from the session's choice.
  if (Pane(kind).selectedRow() != chosen) Pane(kind).SelectRow(chosen);
}

void MainWindow::ShowFolder(ProjectFolder folder) {
  const QString path = FromLocalPath(session_.folder(folder));
  Folder(folder).label->setText(path);
  Folder(folder).label->setToolTip(path);
}

void MainWindow::ShowOutputNaming() {
  const OutputNaming& naming = session_.settings().outputNaming;
  // A position of 0 or more is a naming scheme row. A negative one means the naming is a typed
  // prefix held in the text.
  if (naming.position >= 0) {
    if (naming_box_->selectedRow() != naming.position) naming_box_->setSelectedRow(naming.position);
  } else if (naming_box_->selectedRow() >= 0 || naming_box_->text() != FromText(naming.text)) {
    // A prefix: no row chosen, the text as typed.
    naming_box_->setText(FromText(naming.text));
  }
}

void MainWindow::ShowRecentProjects() {
  // The menu is rebuilt from scratch each time, numbering entries from 1. Each object name,
  // "mnuRecentN", follows the entry's place in the list.
  recent_menu_->clear();
  const std::vector<std::string>& recent = session_.recentProjects();
  int number = 0;
  for (const std::string& path : recent) {
    ++number;
    // "&" in a path is shown as typed; the number is the access key.
    const QString caption =
        QString("&%1 ").arg(number) + FromLocalPath(path).replace("&", "&&");
    QAction* action = recent_menu_->addAction(caption);
    action->setObjectName(QString("mnuRecent%1").arg(number));
    // The path is captured by value, so each action opens the path it was built for even after the
    // list changes.
    connect(action, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
  }
  // The separator appears only when there are entries above Clear List.
  if (!recent.empty()) recent_menu_->addSeparator();
  QAction* clear = recent_menu_->addAction("&Clear List");
  clear->setObjectName("mnuClearRecent");
  // Clear List is disabled while the list is empty.
  clear->setEnabled(!recent.empty());
  connect(clear, &QAction::triggered, this, [this] { session_.ClearRecentProjects(); });
}

// ---------------------------------------------------------------------------
// Folders and the home page box

void MainWindow::BrowseForFolder(ProjectFolder folder) {
  const QString title =
      folder == ProjectFolder::kInput ? "Select Input Directory..." : "Select Output Directory...";
  // The dialog starts at the current folder, or the nearest one above it
  // that is there.
  const QString start = FromLocalPath(
      NearestExistingFolder(session_.workspace().fs(), session_.folder(folder)));
  // A cancelled dialog or an empty choice leaves the folder as it was.
  if (const std::optional<QString> chosen = window_system_.BrowseForFolder(this, title, start);
      chosen && !chosen->isEmpty()) {
    session_.SetFolder(folder, ToLocalPath(*chosen));
  }
  // Browsing is a change even when it was cancelled.
  session_.MarkChanged();
}

void MainWindow::OpenFolderInBrowser(ProjectFolder folder) {
  // The project may name the folder in other letters than the disk does
  // ("input" for "Input"): open the folder that is there.
  const std::string& path = session_.folder(folder);
  // The path is resolved on the workspace's file system before it is handed to the file browser.
  const QString resolved = FromLocalPath(ResolvePath(session_.workspace().fs(), path));
  QString error;
  // On success the function returns at once. Otherwise the error text from the window system goes
  // into the message, after the folder as the project names it.
  if (window_system_.OpenFolder(resolved, &error)) return;
  Tell(QString("The folder \"%1\" could not be opened in the file browser.\n\n%2")
           .arg(FromLocalPath(path), error),
       "Cannot Open Folder", MessageIcon::kExclamation);
}

void MainWindow::PlaceHomePageCaret() {
  if (session_.settings().homePageUrl != kDefaultHomePage) return;
  home_page_box_->deselect();
  home_page_box_->setCursorPosition(static_cast<int>(home_page_box_->text().size()));
}

}  // namespace bm
