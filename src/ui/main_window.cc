#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "generator/generator.h"
#include "template_windows/template_editor.h"
#include "library/project_store.h"
#include "template_windows/template_kind_widgets.h"
#include "library/template_library.h"
#include "ui/background_run.h"
#include "ui/template_pane.h"
#include "ui/widget_factory.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "window_services/window_system.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

constexpr char kNewProjectPath[] = "New Project";

// The client area below the menu bar: the full width of the rule under the
// menu, and tall enough for the lowest frame with the margin the frames keep.
constexpr int kClientWidth = 9480;
constexpr int kClientHeight = 5160 + 1815 + 120;

MessageIcon IconOf(OutcomeIcon icon) {
  return icon == OutcomeIcon::kExclamation ? MessageIcon::kExclamation : MessageIcon::kCritical;
}

}  // namespace

MainWindow::MainWindow(const Workspace& workspace, WindowSystem& window_system, QWidget* parent)
    : QMainWindow(parent),
      projectPath(kNewProjectPath),
      workspace_(workspace),
      window_system_(window_system) {
  setObjectName("frmMain");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  CreateControls();
  CreateMenus();
  ConnectHandlers();
  // Fixed border: the window takes exactly the menu bar and the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  LoadWindow();
}

MainWindow::~MainWindow() { StopRun(); }

// ---------------------------------------------------------------------------
// Building the window

void MainWindow::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  client->setFixedSize(Px(kClientWidth), Px(kClientHeight));
  setCentralWidget(client);

  auto* line = new QFrame(client);
  line->setObjectName("Line1");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, Px(kClientWidth), 2);

  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    panes_[static_cast<size_t>(kind)] =
        new TemplatePane(kind, kind == TemplateKind::kArticle ? 120 : 4800, client);
  }
  CreateFolderFrame(Folder::kInput, client);
  CreateFolderFrame(Folder::kOutput, client);

  auto* options = new QGroupBox("Other Options", client);
  options->setObjectName("Frame5");
  options->setGeometry(Twips(120, 5160, 7215, 1815));

  chkAlphabeticIndex_ = new CheckBox("Alphabetize Results", options);
  chkAlphabeticIndex_->setObjectName("chkAlphabeticIndex");
  chkAlphabeticIndex_->setGeometry(Twips(240, 240, 1815, 255));

  QLabel* label2 =
      MakeLabel("Label2", "Generated File Extension:", Twips(2040, 255, 1935, 255), options);
  cmbExtension_ = new ComboBox(/*editable=*/true, options);
  cmbExtension_->setObjectName("cmbExtension");
  cmbExtension_->setGeometry(Twips(3960, 210, 735, 315));
  for (std::string_view extension : kExtensionChoices) cmbExtension_->addItem(FromAscii(extension));

  QLabel* label1 = MakeLabel("Label1", "Background Color", Twips(4920, 255, 1455, 255), options);
  cbColor_ = new ColorButton(window_system_, options);
  cbColor_->setObjectName("cbColor");
  cbColor_->setGeometry(Twips(6360, 210, 735, 255));

  QLabel* label3 = MakeLabel("Label3", "Home Page URL:", Twips(240, 600, 1455, 255), options);
  txtHomePage_ = new TextBox(options);
  txtHomePage_->setObjectName("txtHomePage");
  txtHomePage_->setGeometry(Twips(1680, 570, 5415, 285));

  QLabel* label4 = MakeLabel("Label4", "Output Filename:", Twips(240, 960, 1455, 255), options);
  cmbOutputName_ = new ComboBox(/*editable=*/true, options);
  cmbOutputName_->setObjectName("cmbOutputName");
  cmbOutputName_->setGeometry(Twips(1680, 960, 5415, 315));

  QLabel* label5 = MakeLabel("Label5", "Snippet Length:", Twips(240, 1320, 1455, 255), options);
  cmbSnippet_ = new ComboBox(/*editable=*/false, options);
  cmbSnippet_->setObjectName("cmbSnippet");
  cmbSnippet_->setGeometry(Twips(1680, 1320, 5415, 315));

  cmdStart_ = MakePictureButton("cmdStart", "Create Articles && Index", QStyle::SP_MediaPlay,
                                Twips(7440, 3825, 1935, 855), client);
  cmdExit_ = MakePictureButton("cmdExit", "E&xit Program", QStyle::SP_DialogCloseButton,
                               Twips(7440, 4920, 1935, 855), client);

  // Shown while a run goes on: articles done out of articles found.
  prgRun_ = new QProgressBar(client);
  prgRun_->setObjectName("prgRun");
  prgRun_->setGeometry(Twips(7440, 5895, 1935, 285));
  prgRun_->setFormat("%v / %m");
  prgRun_->setAlignment(Qt::AlignCenter);
  prgRun_->hide();
  cmdCancel_ = MakeButton("cmdCancel", "Cancel", Twips(7440, 6300, 1935, 495), client);
  cmdCancel_->hide();
  runTimer_ = new QTimer(this);
  runTimer_->setInterval(50);

  QList<QWidget*> captioned;
  for (QWidget* widget : client->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) && widget != lblInput_ && widget != lblOutput_)
      captioned << widget;
    else if (qobject_cast<QAbstractButton*>(widget) && widget != cbColor_)
      captioned << widget;
  }
  FitFontToCaptions(client, captioned);

  // Captions stand on their fields' baselines, and the first row of the
  // options, four controls and a colour button, is spread out so that no
  // caption runs into the next control.
  AlignWithField(chkAlphabeticIndex_, cmbExtension_);
  AlignWithField(label2, cmbExtension_);
  AlignWithField(label1, cmbExtension_);
  AlignWithField(label3, txtHomePage_);
  AlignWithField(label4, cmbOutputName_);
  AlignWithField(label5, cmbSnippet_);
  SpreadAcross({chkAlphabeticIndex_, label2, cmbExtension_, label1, cbColor_},
               chkAlphabeticIndex_->x(), cbColor_->geometry().right() + 1);

  // Frames draw their caption on the top border, so the controls placed
  // just below it stand inside the frame.
  client->setStyleSheet(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }");
}

void MainWindow::CreateFolderFrame(Folder folder, QWidget* parent) {
  const bool input = folder == Folder::kInput;
  auto* frame = new QGroupBox(input ? "Input Directory" : "Output Directory", parent);
  frame->setObjectName(input ? "Frame3" : "Frame4");
  frame->setGeometry(Twips(120, input ? 3000 : 4080, 7215, 975));

  auto* label = new PathLabel(frame);
  label->setObjectName(input ? "lblInput" : "lblOutput");
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(Twips(240, 270, 4695, 495));

  QToolButton* open = MakePictureButton(input ? "cmdOpenInput" : "cmdOpenOutput", "Open",
                                        QStyle::SP_DirOpenIcon, Twips(5040, 165, 975, 735), frame);
  QToolButton* browse =
      MakePictureButton(input ? "cmdBroweInput" : "cmdBrowseOutput", "Browse",
                        QStyle::SP_FileDialogContentsView, Twips(6120, 165, 975, 735), frame);
  (input ? lblInput_ : lblOutput_) = label;
  (input ? cmdOpenInput_ : cmdOpenOutput_) = open;
  (input ? cmdBroweInput_ : cmdBrowseOutput_) = browse;
}

void MainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnuFile");
  file->menuAction()->setObjectName("mnuFile");
  mnuNew_ = MakeAction("mnuNew", "&New", file, QKeySequence(Qt::CTRL | Qt::Key_N));
  mnuSave_ = MakeAction("mnuSave", "&Save", file, QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuOpen_ = MakeAction("mnuOpen", "&Open", file, QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuSaveAs_ = MakeAction("mnuSaveAs", "Save &As...", file,
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  mnuRecent_ = file->addMenu("&Recent Projects");
  mnuRecent_->setObjectName("mnuRecent");
  mnuRecent_->menuAction()->setObjectName("mnuRecent");
  file->addSeparator()->setObjectName("mnus1");
  mnuExit_ = MakeAction("mnuExit", "E&xit", file, QKeySequence(Qt::CTRL | Qt::Key_F4));

  QMenu* output = menuBar()->addMenu("&Output");
  output->setObjectName("mnuOutput");
  output->menuAction()->setObjectName("mnuOutput");
  mnuAlphabetize_ = MakeAction("mnuAlphabetize", "Alphabetize Results", output);
  mnuAlphabetize_->setCheckable(true);
  QMenu* spacing = output->addMenu("Line Spacing");
  spacing->setObjectName("mnuLS");
  spacing->menuAction()->setObjectName("mnuLS");
  mnuNoSpace_ = MakeAction("mnuNoSpace", "&No Spaces", spacing);
  mnuSingleSpaced_ = MakeAction("mnuSingleSpaced", "&Single Spaced", spacing);
  mnuNoSpace_->setCheckable(true);
  mnuSingleSpaced_->setCheckable(true);
  mnuSingleSpaced_->setChecked(true);  // loading moves the mark to No Spaces
  output->addSeparator();
  mnuViewSite_ = MakeAction("mnuViewSite", "&View Site", output, QKeySequence(Qt::CTRL | Qt::Key_B));
}

void MainWindow::ConnectHandlers() {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplatePane* pane = &Pane(kind);
    connect(pane, &TemplatePane::selectionClicked, this, [this] { MarkProjectChanged(); });
    connect(pane, &TemplatePane::newRequested, this, [this, kind] { NewTemplate(kind); });
    connect(pane, &TemplatePane::editRequested, this, [this, kind] { EditTemplate(kind); });
    connect(pane, &TemplatePane::deleteRequested, this, [this, kind] { DeleteTemplate(kind); });
  }

  connect(cmdBroweInput_, &QToolButton::clicked, this, [this] { BrowseForFolder(Folder::kInput); });
  connect(cmdBrowseOutput_, &QToolButton::clicked, this,
          [this] { BrowseForFolder(Folder::kOutput); });
  connect(cmdOpenInput_, &QToolButton::clicked, this,
          [this] { OpenFolderInBrowser(Folder::kInput); });
  connect(cmdOpenOutput_, &QToolButton::clicked, this,
          [this] { OpenFolderInBrowser(Folder::kOutput); });

  connect(chkAlphabeticIndex_, &CheckBox::click, this, [this] { OnAlphabeticIndexClick(); });
  connect(cmbExtension_, &ComboBox::change, this, [this] {
    MarkProjectChanged();
    UpdateViewSite();
  });
  connect(cmbExtension_, &ComboBox::click, this, [this] {
    MarkProjectChanged();
    UpdateViewSite();
  });
  connect(cbColor_, &ColorButton::change, this, [this] { MarkProjectChanged(); });
  connect(txtHomePage_, &TextBox::change, this, [this] { MarkProjectChanged(); });
  connect(txtHomePage_, &TextBox::gotFocus, this, [this] { OnHomePageFocus(); });
  connect(cmbOutputName_, &ComboBox::click, this, [this] { OnOutputNamePicked(); });
  connect(cmbOutputName_, &ComboBox::change, this, [this] { OnOutputNameChanged(); });
  // A snippet length is a setting like any other: picking one is a change.
  connect(cmbSnippet_, &ComboBox::click, this, [this] { MarkProjectChanged(); });

  connect(cmdStart_, &QToolButton::clicked, this, [this] { StartRun(); });
  connect(cmdExit_, &QToolButton::clicked, this, [this] { close(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] {
    if (run_) run_->Cancel();
    cmdCancel_->setEnabled(false);
  });
  connect(runTimer_, &QTimer::timeout, this, [this] {
    if (!run_) return;
    prgRun_->setMaximum(std::max(run_->total(), 1));
    prgRun_->setValue(run_->done());
  });

  connect(mnuNew_, &QAction::triggered, this, [this] { NewProject(); });
  connect(mnuSave_, &QAction::triggered, this, [this] { SaveProject(); });
  connect(mnuOpen_, &QAction::triggered, this, [this] { OpenProject(); });
  connect(mnuSaveAs_, &QAction::triggered, this, [this] { SaveProjectAs(); });
  connect(mnuViewSite_, &QAction::triggered, this, [this] { ViewSite(); });
  connect(mnuExit_, &QAction::triggered, this, [this] { close(); });
  connect(mnuAlphabetize_, &QAction::triggered, this, [this] { OnAlphabetizeMenu(); });
  connect(mnuSingleSpaced_, &QAction::triggered, this, [this] { OnSingleSpacedMenu(); });
  connect(mnuNoSpace_, &QAction::triggered, this, [this] { OnNoSpaceMenu(); });
}

void MainWindow::LoadWindow() {
  for (std::string_view caption : kOutputNamingCaptions)
    cmbOutputName_->addItem(FromAscii(caption));
  for (std::string_view caption : kSnippetCaptions) cmbSnippet_->addItem(FromAscii(caption));
  SelectSnippetRow(0);
  // Choosing the first snippet row marked the project changed; loading is
  // no change of the user's, and NewProject must ask nothing.
  bProjectDirty = false;
  PopulateTemplates();
  NewProject();
  RebuildRecentMenu();
}

QLabel* MainWindow::FolderLabel(Folder folder) const {
  return folder == Folder::kInput ? lblInput_ : lblOutput_;
}

// ---------------------------------------------------------------------------
// The project

void MainWindow::UpdateCaption() {
  QString caption = QString("Brindlemark v %1.%2  --  ").arg(kVersionMajor).arg(kVersionMinor);
  caption += FromLocalPath(FileNameOf(projectPath));
  if (bProjectDirty) caption += QLatin1Char('*');
  setWindowTitle(caption);
}

void MainWindow::MarkProjectChanged() {
  bProjectDirty = true;
  UpdateCaption();
}

void MainWindow::SetCurrentProject(const std::string& path, bool changed) {
  projectPath = path;
  bProjectDirty = changed;
  UpdateCaption();
}

void MainWindow::NewProject() {
  if (!ConfirmSaveChanges()) return;
  SetCurrentProject(kNewProjectPath, bProjectDirty);

  // The defaults go in as an opened project's settings do; the snippet
  // length is the one chosen before, and a list without rows stays without
  // a selection.
  ApplyProjectSettings(NewProjectSettings(workspace_.app_folder(),
                                          Pane(TemplateKind::kArticle).count(),
                                          Pane(TemplateKind::kIndex).count(),
                                          static_cast<std::int16_t>(cmbSnippet_->selectedRow())));
  SetCurrentProject(kNewProjectPath, false);
}

ProjectSettings MainWindow::CurrentSettings() const {
  ProjectSettings s;
  s.articleTemplate = static_cast<std::int16_t>(Pane(TemplateKind::kArticle).selectedRow());
  s.indexTemplate = static_cast<std::int16_t>(Pane(TemplateKind::kIndex).selectedRow());
  s.inputFolder = ToLocalPath(lblInput_->text());
  s.outputFolder = ToLocalPath(lblOutput_->text());
  s.alphabetize = chkAlphabeticIndex_->isChecked() ? 1 : 0;
  s.fileExtension = ToText(cmbExtension_->text());
  s.backgroundColor = cbColor_->color();
  s.homePageUrl = ToText(txtHomePage_->text());
  s.singleSpaced = mnuSingleSpaced_->isChecked();
  s.noSpaces = mnuNoSpace_->isChecked();
  const int naming = cmbOutputName_->selectedRow();
  s.outputNaming = naming >= kNamingHyphenated && naming <= kNamingJoined
                       ? PickOutputNaming(naming)
                       : TypeOutputNaming(ToText(cmbOutputName_->text()));
  s.snippetLength = static_cast<std::int16_t>(std::max(cmbSnippet_->selectedRow(), 0));
  return s;
}

FileDialogRequest MainWindow::ProjectDialogRequest(const QString& title) const {
  FileDialogRequest request;
  request.title = title;
  request.initialFolder =
      FromLocalPath(ResolvePath(workspace_.fs(), workspace_.Folder("projects")));
  request.filterDescription = "Brindlemark Project";
  request.filterPattern = "*.bkx";
  // Each showing proposes the file last chosen in either dialog.
  request.proposedFile = lastProjectFile_;
  return request;
}

bool MainWindow::ConfirmSaveChanges() {
  if (!bProjectDirty) return true;
  const MessageButton answer = window_system_.ShowMessage(
      this, {"Would you like to save your changes to this project?", "Save Changes?",
             MessageIcon::kQuestion, MessageButtons::kYesNo, MessageButton::kYes});
  if (answer == MessageButton::kYes) return SaveProject();
  // No drops the changes; a box closed without an answer stops the caller.
  return answer == MessageButton::kNo;
}

bool MainWindow::SettingsCanBeStored() {
  const std::optional<UnstorableText> unstorable = UnstorableSetting(CurrentSettings());
  if (!unstorable) return true;
  Tell(QString("The project cannot be saved: its %1 %2.\n\nChange the %1, then save again.")
           .arg(FromText(unstorable->setting), FromText(unstorable->reason)),
       "Save Failed!", MessageIcon::kCritical);
  return false;
}

bool MainWindow::SaveProject() {
  if (!SettingsCanBeStored()) return false;
  std::string path = projectPath;
  if (path == kNewProjectPath) {
    FileDialogRequest request = ProjectDialogRequest("Save Report as...");
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = window_system_.SaveFileDialog(this, request);
    if (!chosen) return false;
    lastProjectFile_ = *chosen;
    path = ToLocalPath(*chosen);
    // A failed first save keeps the chosen path, so the next save goes there.
    SetCurrentProject(path, bProjectDirty);
  }
  return SaveProjectTo(path);
}

bool MainWindow::SaveProjectAs() {
  if (!SettingsCanBeStored()) return false;
  FileDialogRequest request = ProjectDialogRequest("Save Project As...");
  request.confirmOverwrite = true;
  const std::optional<QString> chosen = window_system_.SaveFileDialog(this, request);
  if (!chosen) return false;
  lastProjectFile_ = *chosen;
  return SaveProjectTo(ToLocalPath(*chosen));
}

bool MainWindow::SaveProjectTo(const std::string& path) {
  const ProjectSettings settings = CurrentSettings();
  TemplateNames names;
  if (const std::optional<QString> name = Pane(TemplateKind::kArticle).selectedName())
    names.article = ToLocalPath(*name);
  if (const std::optional<QString> name = Pane(TemplateKind::kIndex).selectedName())
    names.index = ToLocalPath(*name);
  if (const std::optional<ProjectSaveError> error =
          ::bm::SaveProject(workspace_, path, settings, names)) {
    // A setting that cannot be stored was caught before any dialog.
    Tell(QString("The project could not be saved to \"%1\":\n%2")
             .arg(FromLocalPath(path), FromText(error->reason)),
         "Save Failed!", MessageIcon::kCritical);
    return false;
  }
  SetCurrentProject(path, false);
  RememberRecentProject(path);
  return true;
}

void MainWindow::OpenProject() {
  if (!ConfirmSaveChanges()) return;
  FileDialogRequest request = ProjectDialogRequest("Open Project...");
  request.mustExist = true;
  const std::optional<QString> chosen = window_system_.OpenFileDialog(this, request);
  if (!chosen) return;
  lastProjectFile_ = *chosen;
  OpenProjectFile(ToLocalPath(*chosen));
}

bool MainWindow::OpenProjectFile(const std::string& path) {
  // Every line is read and checked before anything changes: a file that
  // cannot be applied leaves the window as it was.
  const QString shown = FromLocalPath(path);
  const std::variant<LoadedProject, ProjectFileError> loaded = LoadProject(workspace_, path);
  if (const auto* error = std::get_if<ProjectFileError>(&loaded)) {
    if (error->line == kProjectFileUnreadable) {
      Tell(QString("The project file \"%1\" could not be read:\n%2")
               .arg(shown, FromText(error->reason)),
           "Open Failed!", MessageIcon::kExclamation);
    } else {
      Tell(QString("The project file \"%1\" could not be opened: line %2: %3.\n\n"
                   "Nothing was changed.")
               .arg(shown, QString::number(error->line), FromText(error->reason)),
           "Open Failed!", MessageIcon::kExclamation);
    }
    return false;
  }
  ApplyProjectSettings(std::get<LoadedProject>(loaded).settings);
  SetCurrentProject(path, false);
  RememberRecentProject(path);
  return true;
}

// ---------------------------------------------------------------------------
// Recent projects, kept in the user's settings

namespace {

constexpr int kRecentProjects = 8;
constexpr char kRecentKey[] = "recentProjects";

QSettings UserSettings() { return QSettings("Brindlemark", "Brindlemark"); }

}  // namespace

QStringList MainWindow::RecentProjects() const {
  return UserSettings().value(kRecentKey).toStringList();
}

void MainWindow::RememberRecentProject(const std::string& path) {
  const QString shown = FromLocalPath(path);
  QStringList recent = RecentProjects();
  recent.removeAll(shown);
  recent.prepend(shown);
  while (recent.size() > kRecentProjects) recent.removeLast();
  UserSettings().setValue(kRecentKey, recent);
  RebuildRecentMenu();
}

void MainWindow::OpenRecentProject(const QString& path) {
  if (!FileExists(workspace_.fs(), ToLocalPath(path))) {
    QStringList recent = RecentProjects();
    recent.removeAll(path);
    UserSettings().setValue(kRecentKey, recent);
    RebuildRecentMenu();
    Tell(QString("The project file \"%1\" no longer exists; it has been removed from the list "
                 "of recent projects.")
             .arg(path),
         "Open Failed!", MessageIcon::kExclamation);
    return;
  }
  if (!ConfirmSaveChanges()) return;
  OpenProjectFile(ToLocalPath(path));
}

void MainWindow::RebuildRecentMenu() {
  mnuRecent_->clear();
  const QStringList recent = RecentProjects();
  int number = 0;
  for (const QString& path : recent) {
    ++number;
    // "&" in a path is shown as typed; the number is the access key.
    QString caption = QString("&%1 ").arg(number) + QString(path).replace("&", "&&");
    QAction* action = mnuRecent_->addAction(caption);
    action->setObjectName(QString("mnuRecent%1").arg(number));
    connect(action, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
  }
  if (!recent.isEmpty()) mnuRecent_->addSeparator();
  QAction* clear = mnuRecent_->addAction("&Clear List");
  clear->setObjectName("mnuClearRecent");
  clear->setEnabled(!recent.isEmpty());
  connect(clear, &QAction::triggered, this, [this] {
    UserSettings().remove(kRecentKey);
    RebuildRecentMenu();
  });
}

// ---------------------------------------------------------------------------
// The site

std::string MainWindow::IndexPagePath() const {
  const std::string page = JoinPath(ToLocalPath(lblOutput_->text()),
                                    "index." + ToText(cmbExtension_->text()));
  if (!FileExists(workspace_.fs(), page)) return {};
  return ResolvePath(workspace_.fs(), page);
}

void MainWindow::UpdateViewSite() { mnuViewSite_->setEnabled(!IndexPagePath().empty()); }

void MainWindow::ViewSite() {
  const std::string page = IndexPagePath();
  UpdateViewSite();
  if (page.empty()) return;
  QString error;
  if (window_system_.OpenPage(FromLocalPath(page), &error)) return;
  Tell(QString("The site could not be shown in a browser.\n\n%1").arg(error),
       "Cannot Open Page", MessageIcon::kExclamation);
}

void MainWindow::ApplyProjectSettings(const ProjectSettings& s) {
  // In the file's order, through the controls, so each one's own handling
  // runs as for a user's change.
  Pane(TemplateKind::kArticle).SelectRow(s.articleTemplate);
  Pane(TemplateKind::kIndex).SelectRow(s.indexTemplate);
  SetFolder(Folder::kInput, FromLocalPath(s.inputFolder));
  SetFolder(Folder::kOutput, FromLocalPath(s.outputFolder));
  SetAlphabetize(s.alphabetize != 0);
  mnuAlphabetize_->setChecked(s.alphabetize != 0);
  SetFileExtension(FromText(s.fileExtension));
  SetBackgroundColor(s.backgroundColor);
  SetHomePage(FromText(s.homePageUrl));
  SetLineSpacingMarks(s.singleSpaced, s.noSpaces);
  if (s.outputNaming.position >= kNamingHyphenated)
    SelectOutputNamingRow(s.outputNaming.position);
  else
    SetOutputNamingText(FromText(s.outputNaming.text));
  SelectSnippetRow(s.snippetLength);
}

// ---------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent* event) {
  StopRun();
  if (ConfirmSaveChanges())
    event->accept();
  else
    event->ignore();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // cmdExit is the window's cancel button: Esc presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cmdExit_->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// ---------------------------------------------------------------------------
// Template library

void MainWindow::PopulateTemplates() {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex})
    Pane(kind).Fill(ListTemplateNames(workspace_, kind));
}

void MainWindow::OpenEditor(TemplateKind kind, const std::string& path, const QString& name,
                         bool load) {
  // Editors are windows of their own and may outlive this one.
  QPointer<MainWindow> self(this);
  auto editor = std::make_unique<TemplateEditor>(kind, workspace_, window_system_, [self] {
    if (self) self->PopulateTemplates();
  });
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->SetPreviewSettings([self] { return self ? self->CurrentSettings() : ProjectSettings(); });
  editor->fileName = path;
  std::string error;
  if (load && !editor->LoadFile(path, &error)) {
    Tell(QString("The template \"%1\" could not be opened.\n\n%2").arg(name, FromText(error)),
         "Cannot Open Template", MessageIcon::kCritical);
    return;
  }
  editor->SetCaptionName(name);
  editor->HideOtherKindSubmenu();
  editor->bDirty = false;
  editor.release()->show();
}

void MainWindow::NewTemplate(TemplateKind kind) {
  const QString typed = window_system_.AskTemplateName(this);
  if (typed.isEmpty()) return;
  const std::string name = NewTemplateFileName(ToLocalPath(typed));
  if (const std::string problem = TemplateNameProblem(name); !problem.empty()) {
    Tell(QString("\"%1\" cannot be used as a template name. %2\n\nPlease choose another name.")
             .arg(typed, FromText(problem)),
         "Invalid Template Name", MessageIcon::kExclamation);
    return;
  }

  const TemplateLocation location = LocateTemplate(workspace_, kind, name);
  if (location.exists) {
    Tell("That file already exists, click OK to open it.", "File Exists!",
         MessageIcon::kExclamation);
  }
  OpenEditor(kind, location.path, FromLocalPath(name), location.exists);
}

void MainWindow::EditTemplate(TemplateKind kind) {
  const std::optional<QString> entry = Pane(kind).selectedName();
  if (!entry) return;
  OpenEditor(kind, TemplatePath(workspace_, kind, ToLocalPath(*entry)), *entry, true);
}

void MainWindow::DeleteTemplate(TemplateKind kind) {
  const std::optional<QString> entry = Pane(kind).selectedName();
  if (!entry) return;
  MessageRequest question;
  question.text = "Are you sure you want to delete this template?";
  question.title = FromAscii(Info(kind).delete_title);
  question.icon = MessageIcon::kQuestion;
  question.buttons = MessageButtons::kYesNoCancel;
  question.defaultButton = MessageButton::kNo;
  if (window_system_.ShowMessage(this, question) != MessageButton::kYes) return;

  std::string error;
  const bool deleted = ::bm::DeleteTemplate(workspace_, kind, ToLocalPath(*entry), &error);
  PopulateTemplates();
  if (!deleted) {
    Tell(QString("The template \"%1\" could not be deleted.\n\n%2").arg(*entry, FromText(error)),
         "Cannot Delete Template", MessageIcon::kCritical);
  }
}

// ---------------------------------------------------------------------------
// Settings

void MainWindow::OnAlphabeticIndexClick() {
  mnuAlphabetize_->setChecked(chkAlphabeticIndex_->isChecked());
  MarkProjectChanged();
}

void MainWindow::OnAlphabetizeMenu() {
  // The menu has toggled its own mark; the box follows it.
  SetAlphabetize(mnuAlphabetize_->isChecked());
  MarkProjectChanged();
}

void MainWindow::OnSingleSpacedMenu() {
  // Choosing the marked item keeps its mark: the pair never toggles.
  SetLineSpacingMarks(true, false);
  MarkProjectChanged();
}

void MainWindow::OnNoSpaceMenu() {
  SetLineSpacingMarks(false, true);
  MarkProjectChanged();
}

void MainWindow::OnOutputNamePicked() {
  if (cmbOutputName_->selectedRow() == kNamingCustomRow) {
    // The custom row is never held: its text makes way for the prefix.
    SetOutputNamingText(QString());
    return;
  }
  MarkProjectChanged();
}

void MainWindow::OnOutputNameChanged() {
  // Typing a prefix marks the project without rebuilding the caption.
  bProjectDirty = true;
}

void MainWindow::OnHomePageFocus() {
  if (txtHomePage_->text() == FromAscii(kDefaultHomePage)) {
    txtHomePage_->deselect();
    txtHomePage_->setCursorPosition(static_cast<int>(txtHomePage_->text().size()));
  }
}

void MainWindow::BrowseForFolder(Folder folder) {
  const QString title =
      folder == Folder::kInput ? "Select Input Directory..." : "Select Output Directory...";
  if (const std::optional<QString> chosen = window_system_.BrowseForFolder(this, title);
      chosen && !chosen->isEmpty()) {
    SetFolder(folder, *chosen);
  }
  MarkProjectChanged();
}

void MainWindow::OpenFolderInBrowser(Folder folder) {
  // The label may name the folder in other letters than the disk does
  // ("input" for "Input"): open the folder that is there.
  const QString path = FolderLabel(folder)->text();
  const QString resolved = FromLocalPath(ResolvePath(workspace_.fs(), ToLocalPath(path)));
  QString error;
  if (window_system_.OpenFolder(resolved, &error)) return;
  Tell(QString("The folder \"%1\" could not be opened in the file browser.\n\n%2").arg(path, error),
       "Cannot Open Folder", MessageIcon::kExclamation);
}

void MainWindow::StartRun() {
  auto selected = [this](TemplateKind kind) -> std::optional<std::string> {
    const std::optional<QString> name = Pane(kind).selectedName();
    if (!name) return std::nullopt;
    return ToLocalPath(*name);
  };
  // The run goes on its own thread; the window repaints, shows its progress
  // and can cancel it. Its end arrives here as a queued call.
  SetRunning(true);
  run_ = std::make_unique<BackgroundRun>(
      workspace_, CurrentSettings(), selected(TemplateKind::kArticle),
      selected(TemplateKind::kIndex),
      [this] { QMetaObject::invokeMethod(this, [this] { FinishRun(); }, Qt::QueuedConnection); });
}

void MainWindow::FinishRun() {
  if (!run_) return;  // stopped by a close
  run_->Wait();
  const RunOutcome outcome = run_->outcome();
  run_.reset();
  SetRunning(false);
  UpdateViewSite();
  const RunMessage message = DescribeOutcome(outcome);
  MessageRequest request;
  request.text = FromText(message.text);
  request.title = FromText(message.title);
  request.icon = IconOf(message.icon);
  // What the run passed over goes in the box's details, one line each.
  for (const RunNote& note : outcome.notes)
    request.details += FromLocalPath(note.path) + ": " + FromText(note.reason) + "\n";
  window_system_.ShowMessage(this, request);
}

void MainWindow::StopRun() {
  if (!run_) return;
  run_->Cancel();
  run_->Wait();
  run_.reset();
  SetRunning(false);
}

void MainWindow::SetRunning(bool running) {
  QWidget* const changers[] = {&Pane(TemplateKind::kArticle), &Pane(TemplateKind::kIndex),
                               cmdBroweInput_, cmdBrowseOutput_,
                               chkAlphabeticIndex_->parentWidget(), cmdStart_};
  for (QWidget* widget : changers) widget->setEnabled(!running);
  for (QAction* action : {mnuNew_, mnuOpen_, mnuRecent_->menuAction()})
    action->setEnabled(!running);
  if (auto* output = menuBar()->findChild<QMenu*>("mnuOutput"))
    output->menuAction()->setEnabled(!running);
  prgRun_->setValue(0);
  prgRun_->setMaximum(1);
  prgRun_->setVisible(running);
  cmdCancel_->setEnabled(running);
  cmdCancel_->setVisible(running);
  if (running) {
    busy_ = std::make_unique<BusyCursor>();
    runTimer_->start();
  } else {
    busy_.reset();
    runTimer_->stop();
  }
}

// ---------------------------------------------------------------------------
// Setting values

void MainWindow::SelectOutputNamingRow(int row) { cmbOutputName_->setSelectedRow(row); }

void MainWindow::SetOutputNamingText(const QString& text) { cmbOutputName_->setText(text); }

void MainWindow::SelectSnippetRow(int row) { cmbSnippet_->setSelectedRow(row); }

void MainWindow::SetFolder(Folder folder, const QString& path) {
  QLabel* label = FolderLabel(folder);
  label->setText(path);
  label->setToolTip(path);
  if (folder == Folder::kOutput && mnuViewSite_) UpdateViewSite();
}

void MainWindow::SetAlphabetize(bool ticked) { chkAlphabeticIndex_->setValue(ticked); }

void MainWindow::SetLineSpacingMarks(bool single_spaced, bool no_spaces) {
  mnuSingleSpaced_->setChecked(single_spaced);
  mnuNoSpace_->setChecked(no_spaces);
}

void MainWindow::SetFileExtension(const QString& text) { cmbExtension_->setText(text); }

void MainWindow::SetBackgroundColor(std::int32_t color) { cbColor_->setColor(color); }

void MainWindow::SetHomePage(const QString& text) { txtHomePage_->setText(text); }

void MainWindow::Tell(const QString& text, const QString& title, MessageIcon icon) {
  MessageRequest request;
  request.text = text;
  request.title = title;
  request.icon = icon;
  request.buttons = MessageButtons::kOk;
  request.defaultButton = MessageButton::kOk;
  window_system_.ShowMessage(this, request);
}

}  // namespace bm
