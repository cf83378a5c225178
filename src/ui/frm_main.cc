/*
 * Builds and runs the main window. Its controls stand at fixed design positions, their captions
 * are fitted by shrinking the font, handlers are connected, and the window is loaded with the
 * template lists and a new project. The project's settings live only in the controls:
 * CurrentSettings reads them out for saving or a run, and ApplyProjectSettings writes a parsed or
 * default set back through the same controls, whose signals mark the project changed, so callers
 * that load clear bProjectDirty afterwards. ConfirmSaveChanges guards every step that would drop
 * unsaved changes: a new project, opening a project and closing the window.
 */
#include "ui/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "generator/generator.h"
#include "templates/frm_template_editor.h"
#include "templates/template_library.h"
#include "ui/color_button.h"
#include "ui/controls.h"
#include "ui/text_codec.h"
#include "ui/window_system.h"
#include "ui/window_units.h"
#include "workspace/file_helpers.h"
#include "workspace/project_file.h"

namespace bm {
namespace {

// Stands for an unsaved project in projectPath; SaveProject compares against it to decide whether
// to ask for a file name.
constexpr char kNewProjectPath[] = "New Project";

// The client area below the menu bar: the full width of the rule under the
// menu, and tall enough for the lowest frame with the margin the frames keep.
constexpr int kClientWidth = 9480;
// The Other Options frame is the lowest: it starts at 5160 and is 1815 high, so 5160 + 1815 + 120
// = 7095 leaves a margin of 120 beneath it.
constexpr int kClientHeight = 5160 + 1815 + 120;

// A label that shows a folder path on up to two lines, breaking anywhere
// when a name is longer than a line. Its text is the path exactly.
class PathLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // Painting here replaces QLabel's own drawing, so only this option decides the breaks: at word
    // boundaries where possible, and inside a name otherwise.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Uses the disabled colour group when the label is disabled, so it greys out as a standard
    // label does.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   foregroundRole()));
    painter.drawText(QRectF(contentsRect()), text(), option);
  }
};

// A caption as shown: "&" marks an access key and "&&" shows one "&".
QString ShownCaption(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // An ampersand followed by another character is dropped and that character is kept, so "&&"
    // gives "&" and "E&xit" gives "Exit"; a lone "&" at the end is kept.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// The room a control's caption needs beside its text: a check box's box, a
// button's margins.
int CaptionExtra(const QWidget* widget) {
  if (qobject_cast<const QCheckBox*>(widget)) {
    // The indicator's width plus its gap to the text, and 2 pixels more; any other button gets a
    // flat 8 for its margins, and a label gets nothing.
    return widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
           widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) + 2;
  }
  if (qobject_cast<const QAbstractButton*>(widget)) return 8;
  return 0;
}

bool CaptionsFit(const QList<QWidget*>& widgets, const QFont& font) {
  const QFontMetrics metrics(font);
  for (const QWidget* widget : widgets) {
    QString caption;
    if (auto* label = qobject_cast<const QLabel*>(widget))
      caption = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
      caption = button->text();
    // A widget that is neither a label nor a button is measured with an empty caption, so only its
    // extra room counts.
    const int needed = metrics.horizontalAdvance(ShownCaption(caption)) + CaptionExtra(widget);
    if (needed > widget->width()) return false;
  }
  return true;
}

// The controls have fixed sizes; where the system's font is larger than the
// one they were sized for, a smaller one keeps every caption whole.
void FitFontToCaptions(QWidget* client, const QList<QWidget*>& captioned) {
  QFont font = client->font();
  const qreal smallest = 7.0;
  // Steps down by half a point until every caption fits or 7 points is reached. A font already at
  // or below 7 points is left unchanged, and at 7 points some captions may still not fit.
  while (font.pointSizeF() > smallest && !CaptionsFit(captioned, font))
    font.setPointSizeF(std::max(smallest, font.pointSizeF() - 0.5));
  // Set on the client, so every child without a font of its own inherits it.
  client->setFont(font);
}

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Plain text: angle brackets and similar characters show as typed, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  return label;
}

QPushButton* MakeButton(std::string_view name, const QString& text, const QRect& geometry,
                        QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(FromAscii(name));
  button->setAutoDefault(false);
  button->setGeometry(geometry);
  return button;
}

// A button with a picture above its caption.
QToolButton* MakePictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                               const QRect& geometry, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setIconSize(QSize(20, 20));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // StrongFocus lets both a click and Tab give the button focus.
  button->setFocusPolicy(Qt::StrongFocus);
  button->setGeometry(geometry);
  return button;
}

QAction* MakeAction(const char* name, const QString& text, QMenu* menu,
                    const QKeySequence& shortcut = {}) {
  QAction* action = menu->addAction(text);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  return action;
}

// Messages from the core name files (the file system's own bytes) and may
// quote settings (Windows-1252 bytes): show UTF-8 as such, anything else
// through the code page.
QString CoreText(std::string_view bytes) {
  // Decodes as UTF-8 first; if any sequence is invalid, the whole text is decoded as Windows-1252
  // instead.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return utf8.hasError() ? FromCp1252(bytes) : text;
}

MessageIcon IconOf(OutcomeIcon icon) {
  // Every outcome icon other than kExclamation is shown as critical.
  return icon == OutcomeIcon::kExclamation ? MessageIcon::kExclamation : MessageIcon::kCritical;
}

// Shows the busy cursor while it lives.
class BusyCursor {
 public:
  // Scoped, so the cursor is restored however the enclosing block is left.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// ConnectHandlers needs both the controls and the menus, and LoadWindow runs after it so that the
// settings it applies pass through connected handlers.
frmMain::frmMain(WindowSystem& window_system, QWidget* parent)
    : QMainWindow(parent), projectPath(kNewProjectPath), window_system_(window_system) {
  setObjectName("frmMain");
  // The chosen flags leave out a maximize button; together with the fixed size constraint below,
  // the window cannot be resized.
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

frmMain::~frmMain() = default;

// ---------------------------------------------------------------------------
// Building the window

void frmMain::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  // The client has one fixed size, so the window's size follows from it and from the menu bar.
  client->setFixedSize(Px(kClientWidth), Px(kClientHeight));
  setCentralWidget(client);

  auto* line = new QFrame(client);
  line->setObjectName("Line1");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, Px(kClientWidth), 2);

  CreateTemplatePane(TemplateKind::kArticle, client);
  CreateTemplatePane(TemplateKind::kIndex, client);
  CreateFolderFrame(Folder::kInput, client);
  CreateFolderFrame(Folder::kOutput, client);

  auto* options = new QGroupBox("Other Options", client);
  options->setObjectName("Frame5");
  options->setGeometry(Twips(120, 5160, 7215, 1815));

  chkAlphabeticIndex_ = new CheckBox("Alphabetize Results", options);
  chkAlphabeticIndex_->setObjectName("chkAlphabeticIndex");
  chkAlphabeticIndex_->setGeometry(Twips(240, 240, 1815, 255));

  MakeLabel("Label2", "Generated File Extension:", Twips(2040, 255, 1935, 255), options);
  cmbExtension_ = new ComboBox(/*editable=*/true, options);
  cmbExtension_->setObjectName("cmbExtension");
  cmbExtension_->setGeometry(Twips(3960, 210, 735, 315));
  for (std::string_view extension : kExtensionChoices) cmbExtension_->addItem(FromAscii(extension));

  MakeLabel("Label1", "Background Color", Twips(4920, 255, 1455, 255), options);
  cbColor_ = new ColorButton(window_system_, options);
  cbColor_->setObjectName("cbColor");
  cbColor_->setGeometry(Twips(6360, 210, 735, 255));

  MakeLabel("Label3", "Home Page URL:", Twips(240, 600, 1455, 255), options);
  txtHomePage_ = new TextBox(options);
  txtHomePage_->setObjectName("txtHomePage");
  txtHomePage_->setGeometry(Twips(1680, 570, 5415, 285));

  MakeLabel("Label4", "Output Filename:", Twips(240, 960, 1455, 255), options);
  cmbOutputName_ = new ComboBox(/*editable=*/true, options);
  cmbOutputName_->setObjectName("cmbOutputName");
  cmbOutputName_->setGeometry(Twips(1680, 960, 5415, 315));

  MakeLabel("Label5", "Snippet Length:", Twips(240, 1320, 1455, 255), options);
  cmbSnippet_ = new ComboBox(/*editable=*/false, options);
  cmbSnippet_->setObjectName("cmbSnippet");
  cmbSnippet_->setGeometry(Twips(1680, 1320, 5415, 315));

  cmdStart_ = MakePictureButton("cmdStart", "Create Articles && Index", QStyle::SP_MediaPlay,
                                Twips(7440, 3825, 1935, 855), client);
  cmdExit_ = MakePictureButton("cmdExit", "E&xit Program", QStyle::SP_DialogCloseButton,
                               Twips(7440, 4920, 1935, 855), client);

  // Folder path labels are left out, since PathLabel wraps its path over two lines instead of
  // fitting it on one; cbColor_ is left out of the buttons as well.
  QList<QWidget*> captioned;
  for (QWidget* widget : client->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) && widget != lblInput_ && widget != lblOutput_)
      captioned << widget;
    else if (qobject_cast<QAbstractButton*>(widget) && widget != cbColor_)
      captioned << widget;
  }
  FitFontToCaptions(client, captioned);

  // Frames draw their caption on the top border, so the controls placed
  // just below it stand inside the frame.
  client->setStyleSheet(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; }");
}

void frmMain::CreateTemplatePane(TemplateKind kind, QWidget* parent) {
  const TemplateKindInfo& info = Info(kind);
  TemplatePane& pane = Pane(kind);
  // The index pane stands to the right of the article pane: the article frame spans 120 to 4695,
  // and the index frame starts at 4800.
  const int left = kind == TemplateKind::kArticle ? 120 : 4800;

  pane.frame = new QGroupBox(FromAscii(info.frame_caption), parent);
  pane.frame->setObjectName(FromAscii(info.frame));
  pane.frame->setGeometry(Twips(left, 120, 4575, 2775));

  pane.list = new ListBox(pane.frame);
  pane.list->setObjectName(FromAscii(info.list));
  pane.list->setSorted(true);
  pane.list->setGeometry(Twips(120, 240, 4335, 1815));

  pane.newButton = MakeButton(info.new_button, "&New", Twips(120, 2220, 1335, 375), pane.frame);
  pane.editButton =
      MakeButton(info.edit_button, "&Edit", Twips(1620, 2220, 1335, 375), pane.frame);
  pane.deleteButton =
      MakeButton(info.delete_button, "&Delete", Twips(3120, 2220, 1335, 375), pane.frame);
  // Edit and Delete start disabled; OnTemplateListClick enables them once a row is selected.
  pane.editButton->setEnabled(false);
  pane.deleteButton->setEnabled(false);
}

void frmMain::CreateFolderFrame(Folder folder, QWidget* parent) {
  const bool input = folder == Folder::kInput;
  auto* frame = new QGroupBox(input ? "Input Directory" : "Output Directory", parent);
  frame->setObjectName(input ? "Frame3" : "Frame4");
  // The output frame sits below the input frame: the input frame ends at 3000 + 975 = 3975, and
  // the output frame starts at 4080.
  frame->setGeometry(Twips(120, input ? 3000 : 4080, 7215, 975));

  auto* label = new PathLabel(frame);
  label->setObjectName(input ? "lblInput" : "lblOutput");
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(Twips(240, 270, 4695, 495));

  QToolButton* open = MakePictureButton(input ? "cmdOpenInput" : "cmdOpenOutput", "Open",
                                        QStyle::SP_DirOpenIcon, Twips(5040, 165, 975, 735), frame);
  // The new widgets are stored in whichever member set matches the folder.
  QToolButton* browse =
      MakePictureButton(input ? "cmdBroweInput" : "cmdBrowseOutput", "Browse",
                        QStyle::SP_FileDialogContentsView, Twips(6120, 165, 975, 735), frame);
  (input ? lblInput_ : lblOutput_) = label;
  (input ? cmdOpenInput_ : cmdOpenOutput_) = open;
  (input ? cmdBroweInput_ : cmdBrowseOutput_) = browse;
}

void frmMain::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnuFile");
  file->menuAction()->setObjectName("mnuFile");
  mnuNew_ = MakeAction("mnuNew", "&New", file, QKeySequence(Qt::CTRL | Qt::Key_N));
  mnuSave_ = MakeAction("mnuSave", "&Save", file, QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuOpen_ = MakeAction("mnuOpen", "&Open", file, QKeySequence(Qt::CTRL | Qt::Key_O));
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
}

void frmMain::ConnectHandlers() {
  // Each lambda captures kind by value, so one set of handlers serves both panes.
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    const TemplatePane& pane = Pane(kind);
    connect(pane.list, &ListBox::click, this, [this, kind] { OnTemplateListClick(kind); });
    connect(pane.list, &ListBox::doubleClick, this,
            [this, kind] { OnTemplateListDoubleClick(kind); });
    connect(pane.newButton, &QPushButton::clicked, this, [this, kind] { NewTemplate(kind); });
    connect(pane.editButton, &QPushButton::clicked, this, [this, kind] { EditTemplate(kind); });
    connect(pane.deleteButton, &QPushButton::clicked, this,
            [this, kind] { DeleteTemplate(kind); });
  }

  connect(cmdBroweInput_, &QToolButton::clicked, this, [this] { BrowseForFolder(Folder::kInput); });
  connect(cmdBrowseOutput_, &QToolButton::clicked, this,
          [this] { BrowseForFolder(Folder::kOutput); });
  connect(cmdOpenInput_, &QToolButton::clicked, this,
          [this] { OpenFolderInBrowser(Folder::kInput); });
  connect(cmdOpenOutput_, &QToolButton::clicked, this,
          [this] { OpenFolderInBrowser(Folder::kOutput); });

  connect(chkAlphabeticIndex_, &CheckBox::click, this, [this] { OnAlphabeticIndexClick(); });
  // The extension box reports typing as change and a picked row as click; both mark the project
  // changed.
  connect(cmbExtension_, &ComboBox::change, this, [this] { MarkProjectChanged(); });
  connect(cmbExtension_, &ComboBox::click, this, [this] { MarkProjectChanged(); });
  connect(cbColor_, &ColorButton::change, this, [this] { MarkProjectChanged(); });
  connect(txtHomePage_, &TextBox::change, this, [this] { MarkProjectChanged(); });
  connect(txtHomePage_, &TextBox::gotFocus, this, [this] { OnHomePageFocus(); });
  connect(cmbOutputName_, &ComboBox::click, this, [this] { OnOutputNamePicked(); });
  connect(cmbOutputName_, &ComboBox::change, this, [this] { OnOutputNameChanged(); });
  // A snippet length is a setting like any other: picking one is a change.
  connect(cmbSnippet_, &ComboBox::click, this, [this] { MarkProjectChanged(); });

  connect(cmdStart_, &QToolButton::clicked, this, [this] { StartRun(); });
  connect(cmdExit_, &QToolButton::clicked, this, [this] { close(); });

  connect(mnuNew_, &QAction::triggered, this, [this] { NewProject(); });
  connect(mnuSave_, &QAction::triggered, this, [this] { SaveProject(); });
  connect(mnuOpen_, &QAction::triggered, this, [this] { OpenProject(); });
  connect(mnuExit_, &QAction::triggered, this, [this] { close(); });
  connect(mnuAlphabetize_, &QAction::triggered, this, [this] { OnAlphabetizeMenu(); });
  connect(mnuSingleSpaced_, &QAction::triggered, this, [this] { OnSingleSpacedMenu(); });
  connect(mnuNoSpace_, &QAction::triggered, this, [this] { OnNoSpaceMenu(); });
}

void frmMain::LoadWindow() {
  // The rows must exist before SelectSnippetRow(0), which would otherwise find no row 0 and select
  // nothing.
  for (std::string_view caption : kOutputNamingCaptions)
    cmbOutputName_->addItem(FromAscii(caption));
  for (std::string_view caption : kSnippetCaptions) cmbSnippet_->addItem(FromAscii(caption));
  SelectSnippetRow(0);
  // Choosing the first snippet row marked the project changed; loading is
  // no change of the user's, and NewProject must ask nothing.
  bProjectDirty = false;
  // Templates are listed before NewProject, which chooses default template rows from the lists'
  // row counts.
  PopulateTemplates();
  NewProject();
}

QLabel* frmMain::FolderLabel(Folder folder) const {
  return folder == Folder::kInput ? lblInput_ : lblOutput_;
}

// ---------------------------------------------------------------------------
// The project

void frmMain::UpdateCaption() {
  // For example, with a major version of 1, a minor version of 2 and an unsaved change to
  // "site.bkx", the title reads "Brindlemark v 1.2  --  site.bkx*".
  QString caption = QString("Brindlemark v %1.%2  --  ").arg(kVersionMajor).arg(kVersionMinor);
  caption += FromLocalPath(FileNameOf(projectPath));
  if (bProjectDirty) caption += QLatin1Char('*');
  setWindowTitle(caption);
}

void frmMain::MarkProjectChanged() {
  bProjectDirty = true;
  UpdateCaption();
}

void frmMain::NewProject() {
  // A refused or failed save leaves the current project as it is.
  if (!ConfirmSaveChanges()) return;
  projectPath = kNewProjectPath;
  UpdateCaption();

  // The defaults go in as an opened project's settings do; the snippet
  // length is the one chosen before, and a list without rows stays without
  // a selection.
  ApplyProjectSettings(NewProjectSettings(AppFolder(), Pane(TemplateKind::kArticle).list->count(),
                                          Pane(TemplateKind::kIndex).list->count(),
                                          static_cast<std::int16_t>(cmbSnippet_->selectedRow())));
  // Applying the settings marked the project changed through the controls' signals; a fresh
  // project starts clean.
  bProjectDirty = false;
  UpdateCaption();
}

QString frmMain::UnencodableSetting() const {
  // The prefix is checked only when it was typed; a picked row is stored by its position, not its
  // caption.
  const std::pair<const char*, QString> texts[] = {
      {"file extension", cmbExtension_->text()},
      {"home page URL", txtHomePage_->text()},
      {"output file name prefix",
       cmbOutputName_->selectedRow() < 0 ? cmbOutputName_->text() : QString()},
  };
  for (const auto& [name, text] : texts) {
    qsizetype bad = 0;
    // On failure, bad is the position that NameCharacterAt names; only the first setting that
    // fails is reported.
    if (ToCp1252(text, &bad)) continue;
    const NamedCharacter named = NameCharacterAt(text, bad);
    return QString("The %1 holds the character \"%2\" (U+%3), which pages and project files "
                   "cannot hold: they are Windows-1252 text.\n\nChange the %1, then try again.")
        .arg(QString::fromLatin1(name), named.character, named.hex);
  }
  return {};
}

ProjectSettings frmMain::CurrentSettings() const {
  ProjectSettings s;
  // A list with no selection gives -1, which is stored as is.
  s.articleTemplate = static_cast<std::int16_t>(Pane(TemplateKind::kArticle).list->selectedPosition());
  s.indexTemplate = static_cast<std::int16_t>(Pane(TemplateKind::kIndex).list->selectedPosition());
  s.inputFolder = ToLocalPath(lblInput_->text());
  s.outputFolder = ToLocalPath(lblOutput_->text());
  s.alphabetize = chkAlphabeticIndex_->isChecked() ? 1 : 0;
  // SaveProject and StartRun both reject, before calling this, any text that UnencodableSetting
  // finds.
  s.fileExtension = ToCp1252Lossy(cmbExtension_->text());
  s.backgroundColor = cbColor_->color();
  s.homePageUrl = ToCp1252Lossy(txtHomePage_->text());
  s.singleSpaced = mnuSingleSpaced_->isChecked();
  s.noSpaces = mnuNoSpace_->isChecked();
  // A row from kNamingHyphenated to kNamingJoined is a picked naming; any other value, such as -1
  // after typing, takes the typed text as the prefix.
  const int naming = cmbOutputName_->selectedRow();
  s.outputNaming = naming >= kNamingHyphenated && naming <= kNamingJoined
                       ? PickOutputNaming(naming)
                       : TypeOutputNaming(ToCp1252Lossy(cmbOutputName_->text()));
  // No snippet row (-1) is stored as row 0.
  s.snippetLength = static_cast<std::int16_t>(std::max(cmbSnippet_->selectedRow(), 0));
  return s;
}

FileDialogRequest frmMain::ProjectDialogRequest(const QString& title) const {
  FileDialogRequest request;
  request.title = title;
  // The dialog opens in the "projects" folder under AppFolder, as ResolvePath gives it.
  request.initialFolder = FromLocalPath(ResolvePath(AppFolder() + "projects"));
  request.filterDescription = "Brindlemark Project";
  request.filterPattern = "*.bkx";
  // Each showing proposes the file last chosen in either dialog.
  request.proposedFile = lastProjectFile_;
  return request;
}

bool frmMain::ConfirmSaveChanges() {
  // A clean project needs no question, and the caller goes on.
  if (!bProjectDirty) return true;
  const MessageButton answer = window_system_.ShowMessage(
      this, {"Would you like to save your changes to this project?", "Save Changes?",
             MessageIcon::kQuestion, MessageButtons::kYesNo, MessageButton::kYes});
  // Yes saves, and a save that fails or is cancelled stops the caller as well.
  if (answer == MessageButton::kYes) return SaveProject();
  // No drops the changes; a box closed without an answer stops the caller.
  return answer == MessageButton::kNo;
}

bool frmMain::SaveProject() {
  if (const QString problem = UnencodableSetting(); !problem.isEmpty()) {
    Tell(problem, "Save Failed!", MessageIcon::kCritical);
    return false;
  }
  const ProjectSettings settings = CurrentSettings();
  // A second check, on the settings as they will be written: UnstorableSetting names the setting
  // and the reason.
  if (const std::optional<UnstorableText> unstorable = UnstorableSetting(settings)) {
    Tell(QString("The project cannot be saved: its %1 %2.\n\nChange the %1, then save again.")
             .arg(FromAscii(unstorable->setting), FromCp1252(unstorable->reason)),
         "Save Failed!", MessageIcon::kCritical);
    return false;
  }
  // Only a project that has never been saved asks for a file; a saved one is written to its path
  // without asking.
  if (projectPath == kNewProjectPath) {
    FileDialogRequest request = ProjectDialogRequest("Save Report as...");
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = window_system_.SaveFileDialog(this, request);
    if (!chosen) return false;
    // Remembered so that the next open or save dialog proposes this file.
    lastProjectFile_ = *chosen;
    projectPath = ToLocalPath(*chosen);
  }
  // Written beside the old file and renamed over it once complete, so a
  // failed save never loses the project that was there.
  std::string reason;
  if (!ReplaceTextFile(projectPath, FormatProjectFile(settings), &reason)) {
    Tell(QString("The project could not be saved to \"%1\":\n%2")
             .arg(FromLocalPath(projectPath), FromLocalPath(reason)),
         "Save Failed!", MessageIcon::kCritical);
    return false;
  }
  bProjectDirty = false;
  UpdateCaption();
  return true;
}

void frmMain::OpenProject() {
  if (!ConfirmSaveChanges()) return;
  FileDialogRequest request = ProjectDialogRequest("Open Project...");
  request.mustExist = true;
  const std::optional<QString> chosen = window_system_.OpenFileDialog(this, request);
  if (!chosen) return;
  lastProjectFile_ = *chosen;
  const std::string path = ToLocalPath(*chosen);

  // Every line is read and checked before anything changes: a file that
  // cannot be applied leaves the window as it was.
  std::string bytes, reason;
  if (!ReadFileBytes(path, &bytes, &reason)) {
    Tell(QString("The project file \"%1\" could not be read:\n%2")
             .arg(*chosen, FromLocalPath(reason)),
         "Open Failed!", MessageIcon::kExclamation);
    return;
  }
  const std::variant<ProjectSettings, ProjectFileError> parsed =
      ParseProjectFile(bytes, Pane(TemplateKind::kArticle).list->count(),
                       Pane(TemplateKind::kIndex).list->count());
  if (const auto* error = std::get_if<ProjectFileError>(&parsed)) {
    Tell(QString("The project file \"%1\" could not be opened: line %2: %3.\n\n"
                 "Nothing was changed.")
             .arg(*chosen, QString::number(error->line), FromCp1252(error->reason)),
         "Open Failed!", MessageIcon::kExclamation);
    return;
  }
  // Applying the settings marks the project changed through the controls; it is then made clean
  // under its new path.
  ApplyProjectSettings(std::get<ProjectSettings>(parsed));
  projectPath = path;
  bProjectDirty = false;
  UpdateCaption();
}

void frmMain::ApplyProjectSettings(const ProjectSettings& s) {
  // In the file's order, through the controls, so each one's own handling
  // runs as for a user's change.
  SelectTemplateRow(TemplateKind::kArticle, s.articleTemplate);
  SelectTemplateRow(TemplateKind::kIndex, s.indexTemplate);
  SetFolder(Folder::kInput, FromLocalPath(s.inputFolder));
  SetFolder(Folder::kOutput, FromLocalPath(s.outputFolder));
  // setValue emits click only when the box changes, and that click's handler sets the menu mark;
  // setting the mark directly covers a box that already showed the value.
  SetAlphabetize(s.alphabetize != 0);
  mnuAlphabetize_->setChecked(s.alphabetize != 0);
  SetFileExtension(FromCp1252(s.fileExtension));
  SetBackgroundColor(s.backgroundColor);
  SetHomePage(FromCp1252(s.homePageUrl));
  SetLineSpacingMarks(s.singleSpaced, s.noSpaces);
  // Positions from kNamingHyphenated up are rows to select; anything below means the settings hold
  // a typed prefix.
  if (s.outputNaming.position >= kNamingHyphenated)
    SelectOutputNamingRow(s.outputNaming.position);
  else
    SetOutputNamingText(FromCp1252(s.outputNaming.text));
  SelectSnippetRow(s.snippetLength);
}

// ---------------------------------------------------------------------------
// Window events

void frmMain::closeEvent(QCloseEvent* event) {
  // The close is refused when the user cancels the save question or the save fails.
  if (ConfirmSaveChanges())
    event->accept();
  else
    event->ignore();
}

void frmMain::keyPressEvent(QKeyEvent* event) {
  // cmdExit is the window's cancel button: Esc presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cmdExit_->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void frmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window is centred on its screen only the first time it is shown; later shows keep wherever
  // it was moved.
  if (centred_) return;
  centred_ = true;
  // screen() may return null, in which case the window stays where it is.
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// ---------------------------------------------------------------------------
// Template library

void frmMain::PopulateTemplates() {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    TemplatePane& pane = Pane(kind);
    // Refilling drops any selection, and clearRows sends no click for it, so Edit and Delete are
    // disabled here to match.
    pane.list->clearRows();
    for (const std::string& name : ListTemplateNames(kind)) pane.list->addRow(FromLocalPath(name));
  }
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    Pane(kind).editButton->setEnabled(false);
    Pane(kind).deleteButton->setEnabled(false);
  }
}

void frmMain::OnTemplateListClick(TemplateKind kind) {
  // Any change of selection, including one made while loading, marks the project changed, because
  // the selected rows are saved settings.
  MarkProjectChanged();
  const TemplatePane& pane = Pane(kind);
  const bool selected = pane.list->selectedPosition() >= 0;
  pane.editButton->setEnabled(selected);
  pane.deleteButton->setEnabled(selected);
}

void frmMain::OnTemplateListDoubleClick(TemplateKind kind) {
  // A double-click while nothing is selected does nothing.
  if (Pane(kind).list->selectedPosition() >= 0) EditTemplate(kind);
}

std::unique_ptr<frmTemplateEditor> frmMain::CreateEditor(TemplateKind kind) {
  // Editors are windows of their own and may outlive this one.
  QPointer<frmMain> self(this);
  auto editor = std::make_unique<frmTemplateEditor>(kind, window_system_, [self] {
    if (self) self->PopulateTemplates();
  });
  // With WA_DeleteOnClose the shown editor deletes itself when closed; until ShowEditor releases
  // it, any early return lets the unique_ptr delete it unshown.
  editor->setAttribute(Qt::WA_DeleteOnClose);
  return editor;
}

bool frmMain::LoadIntoEditor(frmTemplateEditor& editor, const QString& name) {
  std::string error;
  // LoadFile reads editor.fileName, which callers set before calling this.
  if (editor.LoadFile(editor.fileName, &error)) return true;
  Tell(QString("The template \"%1\" could not be opened.\n\n%2").arg(name, CoreText(error)),
       "Cannot Open Template", MessageIcon::kCritical);
  return false;
}

void frmMain::ShowEditor(std::unique_ptr<frmTemplateEditor> editor, const QString& name) {
  editor->SetCaptionName(name);
  editor->HideOtherKindSubmenu();
  // Cleared after any loading, so the editor starts with nothing to save.
  editor->bDirty = false;
  // From here the editor is owned by Qt and deletes itself on close.
  editor.release()->show();
}

void frmMain::NewTemplate(TemplateKind kind) {
  const QString typed = window_system_.AskTemplateName(this);
  // An empty answer cancels without any message.
  if (typed.isEmpty()) return;
  // The check applies to the file name that the typed text becomes, not to the text as typed.
  const std::string name = NewTemplateFileName(ToLocalPath(typed));
  if (const std::string problem = TemplateNameProblem(name); !problem.empty()) {
    Tell(QString("\"%1\" cannot be used as a template name. %2\n\nPlease choose another name.")
             .arg(typed, CoreText(problem)),
         "Invalid Template Name", MessageIcon::kExclamation);
    return;
  }

  const TemplateLocation location = LocateTemplate(kind, name);
  std::unique_ptr<frmTemplateEditor> editor = CreateEditor(kind);
  editor->fileName = location.path;
  // An existing file of that name is opened instead of started anew; if it cannot be loaded, no
  // editor is shown.
  if (location.exists) {
    Tell("That file already exists, click OK to open it.", "File Exists!",
         MessageIcon::kExclamation);
    if (!LoadIntoEditor(*editor, FromLocalPath(name))) return;
  }
  ShowEditor(std::move(editor), FromLocalPath(name));
}

void frmMain::EditTemplate(TemplateKind kind) {
  const ListBox* list = Pane(kind).list;
  if (list->selectedPosition() < 0) return;
  const QString entry = list->selectedText();
  std::unique_ptr<frmTemplateEditor> editor = CreateEditor(kind);
  // The row's text is the template's name, turned back into local path bytes.
  editor->fileName = TemplatePath(kind, ToLocalPath(entry));
  if (!LoadIntoEditor(*editor, entry)) return;
  ShowEditor(std::move(editor), entry);
}

void frmMain::DeleteTemplate(TemplateKind kind) {
  const ListBox* list = Pane(kind).list;
  if (list->selectedPosition() < 0) return;
  const QString entry = list->selectedText();
  MessageRequest question;
  question.text = "Are you sure you want to delete this template?";
  question.title = FromAscii(Info(kind).delete_title);
  question.icon = MessageIcon::kQuestion;
  question.buttons = MessageButtons::kYesNoCancel;
  // No is the default, and any answer other than Yes, including Cancel, stops here.
  question.defaultButton = MessageButton::kNo;
  if (window_system_.ShowMessage(this, question) != MessageButton::kYes) return;

  std::string error;
  const bool deleted = ::bm::DeleteTemplate(kind, ToLocalPath(entry), &error);
  // The lists are refilled whether or not the deletion worked.
  PopulateTemplates();
  if (!deleted) {
    Tell(QString("The template \"%1\" could not be deleted.\n\n%2").arg(entry, CoreText(error)),
         "Cannot Delete Template", MessageIcon::kCritical);
  }
}

// ---------------------------------------------------------------------------
// Settings

void frmMain::OnAlphabeticIndexClick() {
  // The box has already changed by the user's click; the menu mark follows it.
  mnuAlphabetize_->setChecked(chkAlphabeticIndex_->isChecked());
  MarkProjectChanged();
}

void frmMain::OnAlphabetizeMenu() {
  // The menu has toggled its own mark; the box follows it.
  SetAlphabetize(mnuAlphabetize_->isChecked());
  MarkProjectChanged();
}

void frmMain::OnSingleSpacedMenu() {
  // Choosing the marked item keeps its mark: the pair never toggles.
  SetLineSpacingMarks(true, false);
  MarkProjectChanged();
}

void frmMain::OnNoSpaceMenu() {
  // The marks stay exclusive: choosing one clears the other.
  SetLineSpacingMarks(false, true);
  MarkProjectChanged();
}

void frmMain::OnOutputNamePicked() {
  // Picking the custom row empties the text; setText then emits change, whose handler
  // OnOutputNameChanged marks the project.
  if (cmbOutputName_->selectedRow() == kNamingCustomRow) {
    // The custom row is never held: its text makes way for the prefix.
    SetOutputNamingText(QString());
    return;
  }
  MarkProjectChanged();
}

void frmMain::OnOutputNameChanged() {
  // Typing a prefix marks the project without rebuilding the caption.
  bProjectDirty = true;
}

void frmMain::OnHomePageFocus() {
  // For the default URL, any selection made on gaining focus is dropped and the cursor put at the
  // end, so typing adds to the URL instead of replacing it.
  if (txtHomePage_->text() == FromAscii(kDefaultHomePage)) {
    txtHomePage_->deselect();
    txtHomePage_->setCursorPosition(static_cast<int>(txtHomePage_->text().size()));
  }
}

void frmMain::BrowseForFolder(Folder folder) {
  const QString title =
      folder == Folder::kInput ? "Select Input Directory..." : "Select Output Directory...";
  if (const std::optional<QString> chosen = window_system_.BrowseForFolder(this, title);
      chosen && !chosen->isEmpty()) {
    SetFolder(folder, *chosen);
  }
  MarkProjectChanged();
}

void frmMain::OpenFolderInBrowser(Folder folder) {
  // The label may name the folder in other letters than the disk does
  // ("input" for "Input"): open the folder that is there.
  const QString path = FolderLabel(folder)->text();
  const QString resolved = FromLocalPath(ResolvePath(ToLocalPath(path)));
  QString error;
  // On failure, error holds the reason shown below.
  if (window_system_.OpenFolder(resolved, &error)) return;
  Tell(QString("The folder \"%1\" could not be opened in the file browser.\n\n%2").arg(path, error),
       "Cannot Open Folder", MessageIcon::kExclamation);
}

void frmMain::StartRun() {
  // A list with no selection passes no template for that kind.
  auto selected = [this](TemplateKind kind) -> std::optional<std::string> {
    const ListBox* list = Pane(kind).list;
    if (list->selectedPosition() < 0) return std::nullopt;
    return ToLocalPath(list->selectedText());
  };
  // Text that Windows-1252 cannot hold stops the run before anything is built.
  if (const QString problem = UnencodableSetting(); !problem.isEmpty()) {
    Tell(problem, "Invalid Setting!", MessageIcon::kCritical);
    return;
  }
  RunOutcome outcome;
  {
    // The busy cursor lasts only for the run and is restored before the result is shown.
    const BusyCursor busy;
    outcome = CreateArticlesAndIndex(CurrentSettings(), selected(TemplateKind::kArticle),
                                     selected(TemplateKind::kIndex));
  }
  // The core's title and message arrive as bytes and are shown through CoreText.
  Tell(CoreText(outcome.message), CoreText(outcome.title), IconOf(outcome.icon));
}

// ---------------------------------------------------------------------------
// Setting values

void frmMain::SelectTemplateRow(TemplateKind kind, int row) {
  // A row of -1 or out of range clears the selection; click follows either way, so
  // OnTemplateListClick marks the project and updates the buttons.
  Pane(kind).list->setSelectedPosition(row);
}

void frmMain::SelectOutputNamingRow(int row) { cmbOutputName_->setSelectedRow(row); }

void frmMain::SetOutputNamingText(const QString& text) { cmbOutputName_->setText(text); }

void frmMain::SelectSnippetRow(int row) { cmbSnippet_->setSelectedRow(row); }

void frmMain::SetFolder(Folder folder, const QString& path) {
  QLabel* label = FolderLabel(folder);
  label->setText(path);
  label->setToolTip(path);
}

void frmMain::SetAlphabetize(bool ticked) { chkAlphabeticIndex_->setValue(ticked); }

// Sets both marks as given; the callers are the ones that keep them exclusive.
void frmMain::SetLineSpacingMarks(bool single_spaced, bool no_spaces) {
  mnuSingleSpaced_->setChecked(single_spaced);
  mnuNoSpace_->setChecked(no_spaces);
}

void frmMain::SetFileExtension(const QString& text) { cmbExtension_->setText(text); }

void frmMain::SetBackgroundColor(std::int32_t color) { cbColor_->setColor(color); }

void frmMain::SetHomePage(const QString& text) { txtHomePage_->setText(text); }

void frmMain::Tell(const QString& text, const QString& title, MessageIcon icon) {
  MessageRequest request;
  request.text = text;
  request.title = title;
  request.icon = icon;
  request.buttons = MessageButtons::kOk;
  request.defaultButton = MessageButton::kOk;
  // Only OK is offered, so the answer is not read.
  window_system_.ShowMessage(this, request);
}

}  // namespace bm
