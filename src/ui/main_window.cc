#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "project/live_preview_control.h"
#include "ui/background_publish.h"
#include "ui/background_run.h"
#include "ui/elastic_client.h"
#include "ui/template_pane.h"
#include "ui/widget_factory.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "window_services/window_placement.h"
#include "window_services/window_units.h"
#include "workspace/project_settings.h"

namespace bm {
namespace {

// The client area below the menu bar: the full width of the rule under the
// menu, and tall enough for the lowest frame with the margin the frames keep.
constexpr int kClientWidth = 9480;
constexpr int kClientHeight = 5160 + 1815 + 120;

// Where the user's settings keep the window's size and place.
const QString kPlacementKey = QStringLiteral("mainWindow");

}  // namespace

MainWindow::MainWindow(ProjectSession& session, WindowSystem& window_system, Keyring& keyring,
                       QWidget* parent)
    : QMainWindow(parent), session_(session), window_system_(window_system), keyring_(keyring) {
  setObjectName("frmMain");
  CreateControls();
  CreateMenus();
  CreateLivePreview();
  FillOptionLists();
  ConnectControls();
  ShowSession(ProjectParts::All());
  listener_ = session_.Listen([this](ProjectParts parts) {
    ShowSession(parts);
    kept_password_.ForgetUnlessFor(session_.settings().publishTo);
  });
}

MainWindow::~MainWindow() {
  StopLivePreview();
  session_.StopListening(live_preview_listener_);
  session_.StopListening(listener_);
  StopRun();
}

// ---------------------------------------------------------------------------
// Building the window

void MainWindow::CreateControls() {
  // The client grows with the window; on a screen too small for it, it
  // scrolls rather than leave the window's edges off the screen.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("clientScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* client = new ElasticClient(QSize(Px(kClientWidth), Px(kClientHeight)), scroll);
  client->setObjectName("client");
  scroll->setWidget(client);
  setCentralWidget(scroll);
  client_ = client;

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

  start_button_ = MakePictureButton("cmdStart", "Create Articles && Index", Picture::kStart,
                                Twips(7440, 3825, 1935, 855), client);
  exit_button_ = MakePictureButton("cmdExit", "E&xit Program", Picture::kExit,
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

  CreateLivePreviewArea(client);

  // Labels whose texts are not captions: paths, and what the live preview says.
  const QList<QWidget*> texts = {Folder(ProjectFolder::kInput).label,
                                 Folder(ProjectFolder::kOutput).label, live_preview_label_,
                                 live_preview_failure_label_};
  QList<QWidget*> captioned;
  for (QWidget* widget : client->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) && !texts.contains(widget))
      captioned << widget;
    else if (qobject_cast<QAbstractButton*>(widget) && widget != color_button_)
      captioned << widget;
  }
  FitFontToCaptions(client, captioned);

  // Captions stand on their fields' baselines, and the first row of the
  // options, four controls and a colour button, is spread out so that no
  // caption runs into the next control.
  WidenExtensionBox();
  AlignWithField(alphabetize_box_, extension_box_);
  AlignWithField(extension_label, extension_box_);
  AlignWithField(color_label, extension_box_);
  AlignWithField(home_page_label, home_page_box_);
  AlignWithField(naming_label, naming_box_);
  AlignWithField(snippet_label, snippet_box_);
  const QList<QWidget*> first_row = {alphabetize_box_, extension_label, extension_box_,
                                     color_label, color_button_};
  const int row_left = alphabetize_box_->x(), row_right = color_button_->geometry().right() + 1;
  SpreadAcross(first_row, row_left, row_right);

  HeightenColorButton();

  // Where the captions still do not fit, though the font is as small as it
  // may be (a user's style sheet with room around captions, or fonts of
  // its own), the design grows until they do: the window is then larger
  // than designed, and scrolls on a screen too small for it.
  QSizeF growth = GrowthToFit(captioned + QList<QWidget*>{color_button_});
  constexpr int kRowGap = 3;  // pixels between two controls
  growth.setWidth(std::max(growth.width(),
                           double(RowWidthNeeded(first_row, kRowGap)) / (row_right - row_left)));
  if (growth.width() > 1 || growth.height() > 1) {
    client->Grow(growth);
    SpreadAcross(first_row, static_cast<int>(std::lround(row_left * growth.width())),
                 static_cast<int>(std::lround(row_right * growth.width())));
  }

  // Frames draw their caption on the top border, so the controls placed
  // just below it stand inside the frame.
  client->setStyleSheet(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }");
  StretchControls(client);
}

void MainWindow::WidenExtensionBox() {
  // As wide as its longest choice needs.
  int longest = 0;
  for (std::string_view extension : kExtensionChoices) {
    longest = std::max(longest,
                       extension_box_->fontMetrics().horizontalAdvance(FromAscii(extension)));
  }
  QStyleOptionComboBox box_option;
  box_option.initFrom(extension_box_);
  box_option.editable = true;
  box_option.rect = QRect(QPoint(0, 0), extension_box_->size());
  const int field = extension_box_->style()
                        ->subControlRect(QStyle::CC_ComboBox, &box_option,
                                         QStyle::SC_ComboBoxEditField, extension_box_)
                        .width();
  // The text field's own margins are 2 pixels a side.
  const int needed = longest + 6 + extension_box_->width() - field;
  extension_box_->resize(std::max(extension_box_->width(), needed), extension_box_->height());
}

void MainWindow::HeightenColorButton() {
  // As high as the row's field where its style leaves its swatch too
  // little room (a style sheet's padding).
  const int needed = color_button_->roomNeeded().height();
  if (needed <= color_button_->height()) return;
  const int height = std::min(needed, extension_box_->height());
  color_button_->setGeometry(color_button_->x(),
                             extension_box_->y() + (extension_box_->height() - height) / 2,
                             color_button_->width(), height);
}

void MainWindow::StretchControls(ElasticClient* client) {
  // Room beyond the design goes to the template lists, shared by the two
  // frames, and to the folder paths and the option texts; the buttons on
  // the right keep to the right edge and everything below the lists moves
  // down with them.
  client->Stretch(client->findChild<QWidget*>("Line1"), {.width = 1});
  for (TemplatePane* pane : panes_) {
    const bool left = pane->kind() == TemplateKind::kArticle;
    client->Stretch(pane, {.left = left ? 0 : 0.5, .width = 0.5, .height = 1});
    const QList<QWidget*> inside = pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : inside) {
      if (qobject_cast<QAbstractButton*>(control)) {
        // New, Edit and Delete keep their places across the frame.
        const double at = double(control->x()) / pane->width();
        const double across = at < 0.2 ? 0 : at < 0.6 ? 0.25 : 0.5;
        client->Stretch(control, {.left = across, .top = 1});
      } else {
        client->Stretch(control, {.width = 0.5, .height = 1});
      }
    }
  }
  for (ProjectFolder folder : {ProjectFolder::kInput, ProjectFolder::kOutput}) {
    const FolderControls& controls = Folder(folder);
    client->Stretch(controls.label->parentWidget(), {.top = 1, .width = 1});
    client->Stretch(controls.label, {.width = 1});
    client->Stretch(controls.open, {.left = 1});
    client->Stretch(controls.browse, {.left = 1});
  }
  client->Stretch(home_page_box_->parentWidget(), {.top = 1, .width = 1});
  for (QWidget* field : {static_cast<QWidget*>(home_page_box_), static_cast<QWidget*>(naming_box_),
                         static_cast<QWidget*>(snippet_box_)})
    client->Stretch(field, {.width = 1});
  for (QWidget* control : {static_cast<QWidget*>(start_button_), static_cast<QWidget*>(exit_button_),
                           static_cast<QWidget*>(run_progress_), static_cast<QWidget*>(cancel_button_),
                           static_cast<QWidget*>(live_preview_label_),
                           static_cast<QWidget*>(live_preview_failure_label_)})
    client->Stretch(control, {.left = 1, .top = 1});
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
                                        Picture::kOpenFolder, Twips(5040, 165, 975, 735), frame);
  QToolButton* browse =
      MakePictureButton(input ? "cmdBroweInput" : "cmdBrowseOutput", "Browse",
                        Picture::kBrowse, Twips(6120, 165, 975, 735), frame);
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
  file->addSeparator()->setObjectName("mnus2");
  publish_action_ =
      MakeAction("mnuPublish", "&Publish", file, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  show_changes_action_ = MakeAction("mnuShowChanges", "Show C&hanges", file, QKeySequence());
  publish_to_action_ = MakeAction("mnuPublishTo", "Publish &To...", file, QKeySequence());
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
  // Beside Alphabetize, the order it excludes.
  newest_first_action_ = MakeAction("mnuNewestFirst", "&Newest First", output);
  output->insertAction(spacing->menuAction(), newest_first_action_);
  output->addSeparator();
  feed_action_ = MakeAction("mnuFeedAndSitemap", "&Feed and Sitemap", output);
  keep_stale_action_ = MakeAction("mnuKeepStalePages", "&Keep Stale Pages", output);
  publish_future_action_ = MakeAction("mnuPublishFuture", "Publish F&uture Posts", output);
  for (QAction* option :
       {newest_first_action_, feed_action_, keep_stale_action_, publish_future_action_})
    option->setCheckable(true);
  // Entries per page of the index and of each tag's page.
  QMenu* page_size = output->addMenu("&Page Size");
  page_size->setObjectName("mnuPageSize");
  page_size->menuAction()->setObjectName("mnuPageSize");
  auto* sizes = new QActionGroup(page_size);
  for (const int size : kPageSizeChoices) {
    const QByteArray name = QString("mnuPageSize%1").arg(size).toUtf8();
    QAction* choice = MakeAction(name.constData(),
                                 size == 0 ? QString("&One Page") : QString("%1 per Page").arg(size),
                                 page_size);
    choice->setCheckable(true);
    choice->setData(size);
    sizes->addAction(choice);
    page_size_actions_.push_back(choice);
  }
  output->addSeparator();
  view_site_action_ = MakeAction("mnuViewSite", "&View Site", output, QKeySequence(Qt::CTRL | Qt::Key_B));

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("mnuHelp");
  help->menuAction()->setObjectName("mnuHelp");
  connect(MakeAction("mnuUserGuide", "&User Guide", help, QKeySequence(Qt::Key_F1)),
          &QAction::triggered, this, &MainWindow::ShowUserGuide);
  connect(MakeAction("mnuAbout", "&About Brindlemark", help), &QAction::triggered, this,
          &MainWindow::ShowAbout);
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
  if (!ConfirmSaveChanges()) {
    event->ignore();
    return;
  }
  kept_password_.Forget();
  StopLivePreview();
  RememberPlacement(this, kPlacementKey);
  event->accept();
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
  if (placed_) return;
  placed_ = true;
  // The designed size, or the size and place it was last closed at; on
  // the screen whole, however small the screen.
  QSize preferred(client_->design().width(),
                  client_->design().height() + menuBar()->sizeHint().height());
  // Where the screen is too low for it, the client scrolls up and down:
  // the window is wider by the scroll bar, so that nothing scrolls across.
  if (const QScreen* screen = this->screen();
      screen && preferred.height() > screen->availableGeometry().height())
    preferred.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  PlaceWindow(this, kPlacementKey, preferred);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Another program may have added or removed templates meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !run_)
    session_.RefreshTemplates();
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
