#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "ui/background_run.h"
#include "ui/template_pane.h"
#include "ui/widget_factory.h"
#include "ui/window_live_preview.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "window_services/window_units.h"
#include "workspace/project_settings.h"

namespace bm {
namespace {

// The client area below the menu bar: the full width of the rule under the
// menu, and tall enough for the lowest frame with the margin the frames keep.
constexpr int kClientWidth = 9480;
constexpr int kClientHeight = 5160 + 1815 + 120;

}  // namespace

MainWindow::MainWindow(ProjectSession& session, WindowSystem& window_system, QWidget* parent)
    : QMainWindow(parent), session_(session), window_system_(window_system) {
  setObjectName("frmMain");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  CreateControls();
  CreateMenus();
  CreateLivePreview();
  FillOptionLists();
  ConnectControls();
  // Fixed border: the window takes exactly the menu bar and the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ShowSession(ProjectParts::All());
  listener_ = session_.Listen([this](ProjectParts parts) { ShowSession(parts); });
}

MainWindow::~MainWindow() {
  StopLivePreview();
  session_.StopListening(listener_);
  StopRun();
}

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
  CreateFolderFrame(ProjectFolder::kInput, client);
  CreateFolderFrame(ProjectFolder::kOutput, client);

  auto* options = new QGroupBox("Other Options", client);
  options->setObjectName("Frame5");
  options->setGeometry(Twips(120, 5160, 7215, 1815));

  alphabetize_box_ = new CheckBox("Alphabetize Results", options);
  alphabetize_box_->setObjectName("chkAlphabeticIndex");
  alphabetize_box_->setGeometry(Twips(240, 240, 1815, 255));

  QLabel* extension_label =
      MakeLabel("Label2", "Generated File Extension:", Twips(2040, 255, 1935, 255), options);
  extension_box_ = new ComboBox(/*editable=*/true, options);
  extension_box_->setObjectName("cmbExtension");
  extension_box_->setGeometry(Twips(3960, 210, 735, 315));

  QLabel* color_label =
      MakeLabel("Label1", "Background Color", Twips(4920, 255, 1455, 255), options);
  color_button_ = new ColorButton(window_system_, options);
  color_button_->setObjectName("cbColor");
  color_button_->setGeometry(Twips(6360, 210, 735, 255));

  QLabel* home_page_label =
      MakeLabel("Label3", "Home Page URL:", Twips(240, 600, 1455, 255), options);
  home_page_box_ = new TextBox(options);
  home_page_box_->setObjectName("txtHomePage");
  home_page_box_->setGeometry(Twips(1680, 570, 5415, 285));

  QLabel* naming_label =
      MakeLabel("Label4", "Output Filename:", Twips(240, 960, 1455, 255), options);
  naming_box_ = new ComboBox(/*editable=*/true, options);
  naming_box_->setObjectName("cmbOutputName");
  naming_box_->setGeometry(Twips(1680, 960, 5415, 315));

  QLabel* snippet_label =
      MakeLabel("Label5", "Snippet Length:", Twips(240, 1320, 1455, 255), options);
  snippet_box_ = new ComboBox(/*editable=*/false, options);
  snippet_box_->setObjectName("cmbSnippet");
  snippet_box_->setGeometry(Twips(1680, 1320, 5415, 315));

  start_button_ = MakePictureButton("cmdStart", "Create Articles && Index", QStyle::SP_MediaPlay,
                                Twips(7440, 3825, 1935, 855), client);
  exit_button_ = MakePictureButton("cmdExit", "E&xit Program", QStyle::SP_DialogCloseButton,
                               Twips(7440, 4920, 1935, 855), client);

  // Shown while a run goes on: articles done out of articles found.
  run_progress_ = new QProgressBar(client);
  run_progress_->setObjectName("prgRun");
  run_progress_->setGeometry(Twips(7440, 5895, 1935, 285));
  run_progress_->setFormat("%v / %m");
  run_progress_->setAlignment(Qt::AlignCenter);
  run_progress_->hide();
  cancel_button_ = MakeButton("cmdCancel", "Cancel", Twips(7440, 6300, 1935, 495), client);
  cancel_button_->hide();
  run_timer_ = new QTimer(this);
  run_timer_->setInterval(50);

  QList<QWidget*> captioned;
  for (QWidget* widget : client->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) && widget != Folder(ProjectFolder::kInput).label &&
        widget != Folder(ProjectFolder::kOutput).label)
      captioned << widget;
    else if (qobject_cast<QAbstractButton*>(widget) && widget != color_button_)
      captioned << widget;
  }
  FitFontToCaptions(client, captioned);

  // Captions stand on their fields' baselines, and the first row of the
  // options, four controls and a colour button, is spread out so that no
  // caption runs into the next control.
  AlignWithField(alphabetize_box_, extension_box_);
  AlignWithField(extension_label, extension_box_);
  AlignWithField(color_label, extension_box_);
  AlignWithField(home_page_label, home_page_box_);
  AlignWithField(naming_label, naming_box_);
  AlignWithField(snippet_label, snippet_box_);
  SpreadAcross({alphabetize_box_, extension_label, extension_box_, color_label, color_button_},
               alphabetize_box_->x(), color_button_->geometry().right() + 1);

  // Frames draw their caption on the top border, so the controls placed
  // just below it stand inside the frame.
  client->setStyleSheet(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }");
}

void MainWindow::CreateFolderFrame(ProjectFolder folder, QWidget* parent) {
  const bool input = folder == ProjectFolder::kInput;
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
  folders_[static_cast<size_t>(folder)] = {label, open, browse};
}

void MainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnuFile");
  file->menuAction()->setObjectName("mnuFile");
  new_action_ = MakeAction("mnuNew", "&New", file, QKeySequence(Qt::CTRL | Qt::Key_N));
  save_action_ = MakeAction("mnuSave", "&Save", file, QKeySequence(Qt::CTRL | Qt::Key_S));
  open_action_ = MakeAction("mnuOpen", "&Open", file, QKeySequence(Qt::CTRL | Qt::Key_O));
  save_as_action_ = MakeAction("mnuSaveAs", "Save &As...", file,
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  recent_menu_ = file->addMenu("&Recent Projects");
  recent_menu_->setObjectName("mnuRecent");
  recent_menu_->menuAction()->setObjectName("mnuRecent");
  file->addSeparator()->setObjectName("mnus1");
  exit_action_ = MakeAction("mnuExit", "E&xit", file, QKeySequence(Qt::CTRL | Qt::Key_F4));

  output_menu_ = menuBar()->addMenu("&Output");
  QMenu* output = output_menu_;
  output->setObjectName("mnuOutput");
  output->menuAction()->setObjectName("mnuOutput");
  alphabetize_action_ = MakeAction("mnuAlphabetize", "Alphabetize Results", output);
  alphabetize_action_->setCheckable(true);
  QMenu* spacing = output->addMenu("Line Spacing");
  spacing->setObjectName("mnuLS");
  spacing->menuAction()->setObjectName("mnuLS");
  no_spaces_action_ = MakeAction("mnuNoSpace", "&No Spaces", spacing);
  single_spaced_action_ = MakeAction("mnuSingleSpaced", "&Single Spaced", spacing);
  no_spaces_action_->setCheckable(true);
  single_spaced_action_->setCheckable(true);
  single_spaced_action_->setChecked(true);  // loading moves the mark to No Spaces
  output->addSeparator();
  view_site_action_ = MakeAction("mnuViewSite", "&View Site", output, QKeySequence(Qt::CTRL | Qt::Key_B));
}

void MainWindow::FillOptionLists() {
  for (std::string_view extension : kExtensionChoices) extension_box_->addItem(FromAscii(extension));
  for (std::string_view caption : kOutputNamingCaptions) naming_box_->addItem(FromAscii(caption));
  for (std::string_view caption : kSnippetCaptions) snippet_box_->addItem(FromAscii(caption));
}

// ---------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent* event) {
  StopRun();
  if (ConfirmSaveChanges()) {
    StopLivePreview();
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // cmdExit is the window's cancel button: Esc presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    exit_button_->click();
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
