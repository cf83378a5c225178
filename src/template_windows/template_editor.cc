#include "template_windows/template_editor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "generator/placeholders.h"
#include "generator/preview.h"
#include "template_windows/template_kind_widgets.h"
#include "window_services/text_codec.h"
#include "window_services/window_system.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"

namespace bm {
namespace {

// A template's lines end as the file's first line ends (CR LF, LF or a lone
// CR; CR LF for a file with one line, or a new one). A CR or LF byte that
// is not such a line end belongs to its line; the editor shows it as the
// control picture of its name, since Qt's text boxes would take it for a
// line break.
constexpr char16_t kCrPicture = 0x240D;  // SYMBOL FOR CARRIAGE RETURN
constexpr char16_t kLfPicture = 0x240A;  // SYMBOL FOR LINE FEED

// The line end a file's lines are split at.
std::string_view LineEndOf(std::string_view bytes) {
  const std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (bytes[end] == '\n') return "\n";
  return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? "\r\n" : "\r";
}

// The editor's text for a file's bytes: one line per block, "\n" between them.
QString EditorTextOf(std::string_view bytes, std::string_view line_end, bool utf8) {
  const auto decode = [utf8](std::string_view line) {
    return utf8 ? QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                : FromCp1252(line);
  };
  QString lines;
  lines.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines += decode(bytes.substr(start, i - start));
    if (bytes.substr(i, line_end.size()) == line_end) {
      lines += u'\n';
      i += line_end.size();
    } else {
      lines += QChar(c == '\r' ? kCrPicture : kLfPicture);
      ++i;
    }
    start = i;
  }
  lines += decode(bytes.substr(start));
  return lines;
}

// One line of the editor as the file holds it.
QString FileLineOf(const QTextBlock& block) {
  QString line = block.text();
  line.replace(QChar(kCrPicture), u'\r').replace(QChar(kLfPicture), u'\n');
  return line;
}

// The UTF-8 bytes of a line, or nothing when it holds half a surrogate pair
// (no character); then *bad is its index.
std::optional<std::string> ToUtf8(const QString& line, qsizetype* bad) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      *bad = i;
      return std::nullopt;
    }
  }
  const QByteArray bytes = line.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Text pasted or dropped in: its line breaks, whatever their kind, become
// the editor's, so that each ends a line (CR LF in the file).
QString PastedText(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// The template text box: plain text only, no soft line breaks.
class TemplateTextBox : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Shift+Enter would put a soft line break (U+2028) inside the line,
    // which no template byte stands for: make it an ordinary line end.
    if (event == QKeySequence::InsertLineSeparator) {
      QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QPlainTextEdit::keyPressEvent(&plain);
      event->setAccepted(plain.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  void insertFromMimeData(const QMimeData* source) override {
    // Only the plain text of what is pasted comes in; its formatting is dropped.
    if (!source || !source->hasText()) return;
    insertPlainText(PastedText(source->text()));
    ensureCursorVisible();
  }

  QMimeData* createMimeDataFromSelection() const override {
    // Qt's own copy turns no-break spaces into spaces.
    auto* data = new QMimeData;
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    data->setText(text);
    return data;
  }
};

struct InsertItem {
  const char* submenu;
  const char* name;
  const char* caption;
  Qt::Key key;
  std::string_view placeholder;
};

constexpr InsertItem kInsertItems[] = {
    {"mnuGeneral", "mnuHomePage", "Home Page &URL", Qt::Key_F2, kUrlPlaceholder},
    {"mnuGeneral", "mnuBGColor", "Background &Color", Qt::Key_F3, kBgColorPlaceholder},
    {"mnuIV", "mnuIndexContents", "&Index Contents", Qt::Key_F5, kIndexContentsPlaceholder},
    {"mnuAV", "mnuArticleTitle", "Article &Title", Qt::Key_F6, kArticleTitlePlaceholder},
    {"mnuAV", "mnuArticleText", "&Article Text", Qt::Key_F7, kArticleTextPlaceholder},
    {"mnuAV", "mnuInsertKeyword", "Article &Keyword", Qt::Key_F8, kArticleKeywordPlaceholder},
    {"mnuAV", "mnuIndexName", "&Index File Name", Qt::Key_F9, kIndexFileNamePlaceholder},
};

}  // namespace

TemplateEditor::TemplateEditor(TemplateKind kind, const Workspace& workspace,
                                     WindowSystem& window_system,
                                     std::function<void()> populate_templates, QWidget* parent)
    : QMainWindow(parent),
      kind_(kind),
      workspace_(workspace),
      window_system_(window_system),
      populate_templates_(std::move(populate_templates)) {
  setObjectName("frmTemplateEditor");
  // A window of its own even when given a parent; it lives until closed.
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Template Editor");

  client_ = new QWidget(this);
  setCentralWidget(client_);
  rtbTemplate = new TemplateTextBox(client_);
  rtbTemplate->setObjectName("rtbTemplate");
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  rtbTemplate->setFont(font);
  rtbTemplate->setGeometry(Twips(0, 0, 7815, 3855));
  connect(rtbTemplate, &QPlainTextEdit::textChanged, this, &TemplateEditor::rtbTemplate_Change);

  CreateMenus();
  // The opener hides the other kind's submenu too; doing it here keeps a
  // window that was never told from offering the wrong placeholders.
  HideOtherKindSubmenu();
  CreateTools();

  resize(Px(7815), Px(3855) + menuBar()->sizeHint().height() + BottomBarsHeight());
  rtbTemplate->setFocus();
}

void TemplateEditor::CreateMenus() {
  mnuFile = menuBar()->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  QAction* mnuSave = mnuFile->addAction("&Save");
  mnuSave->setObjectName("mnuSave");
  mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(mnuSave, &QAction::triggered, this, [this] { Save(); });
  QAction* mnuPreview = mnuFile->addAction("Preview in &Browser");
  mnuPreview->setObjectName("mnuPreview");
  mnuPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  connect(mnuPreview, &QAction::triggered, this, [this] { Preview(); });
  QAction* mnus1 = mnuFile->addSeparator();
  mnus1->setObjectName("mnus1");
  QAction* mnuClose = mnuFile->addAction("&Close Window");
  mnuClose->setObjectName("mnuClose");
  mnuClose->setShortcut(QKeySequence(Qt::Key_F4));
  connect(mnuClose, &QAction::triggered, this, &QWidget::close);

  mnuInsert = menuBar()->addMenu("&Insert");
  mnuInsert->setObjectName("mnuInsert");
  mnuGeneral = AddInsertSubmenu("mnuGeneral", "&General Variable");
  mnuIV = AddInsertSubmenu("mnuIV", "&Index Variable");
  mnuAV = AddInsertSubmenu("mnuAV", "&Article Variable");

  for (const InsertItem& item : kInsertItems) {
    QMenu* submenu = mnuInsert->findChild<QMenu*>(item.submenu);
    QAction* action = submenu->addAction(item.caption);
    action->setObjectName(item.name);
    action->setShortcut(QKeySequence(item.key));
    const QString placeholder = QString::fromLatin1(item.placeholder);
    connect(action, &QAction::triggered, this, [this, placeholder] { InsertPlaceholder(placeholder); });
  }
}

QMenu* TemplateEditor::AddInsertSubmenu(const char* name, const char* caption) {
  QMenu* submenu = mnuInsert->addMenu(caption);
  submenu->setObjectName(name);
  return submenu;
}

QString TemplateEditor::KindCaption() const { return FromAscii(Info(kind_).editor_caption); }

bool TemplateEditor::LoadFile(const std::string& path, std::string* error) {
  // The file's own bytes, not ReadTextFile's lines: saving must give back
  // every byte, line ends included.
  std::string bytes, reason;
  if (!ReadFileBytes(workspace_.fs(), path, &bytes, &reason)) {
    if (error) *error = reason;
    return false;
  }
  utf8_ = IsValidUtf8(bytes);
  lineEnd_ = std::string(LineEndOf(bytes));
  rtbTemplate->setPlainText(EditorTextOf(bytes, lineEnd_, utf8_));
  return true;
}

void TemplateEditor::SetCaptionName(const QString& name) { setWindowTitle(KindCaption() + name); }

void TemplateEditor::HideOtherKindSubmenu() {
  QMenu* other = kind_ == TemplateKind::kArticle ? mnuIV : mnuAV;
  other->menuAction()->setVisible(false);
  other->menuAction()->setEnabled(false);
  // A disabled item's shortcut does nothing, whatever its menu shows.
  for (QAction* action : other->actions()) action->setEnabled(false);
}

QString TemplateEditor::text() const {
  QStringList lines;
  for (QTextBlock block = rtbTemplate->document()->begin(); block.isValid(); block = block.next())
    lines << FileLineOf(block);
  return lines.join(QString::fromLatin1(lineEnd_.data(), static_cast<qsizetype>(lineEnd_.size())));
}

std::optional<std::string> TemplateEditor::TemplateBytes(int* bad) const {
  std::string bytes;
  for (QTextBlock block = rtbTemplate->document()->begin(); block.isValid(); block = block.next()) {
    if (block != rtbTemplate->document()->begin()) bytes += lineEnd_;
    qsizetype bad_in_line = 0;
    const QString text = FileLineOf(block);
    const std::optional<std::string> line =
        utf8_ ? ToUtf8(text, &bad_in_line) : ToCp1252(text, &bad_in_line);
    if (!line) {
      *bad = block.position() + static_cast<int>(bad_in_line);
      return std::nullopt;
    }
    bytes += *line;
  }
  return bytes;
}

std::optional<std::string> TemplateEditor::FileBytesOrSayWhy() {
  int bad = 0;
  std::optional<std::string> bytes = TemplateBytes(&bad);
  if (bytes) return bytes;
  // Show the character, selected, and say which it is.
  const NamedCharacter named = NameCharacterAt(rtbTemplate->document()->toRawText(), bad);
  QTextCursor cursor(rtbTemplate->document());
  cursor.setPosition(bad);
  cursor.setPosition(bad + static_cast<int>(named.character.size()), QTextCursor::KeepAnchor);
  rtbTemplate->setTextCursor(cursor);
  window_system_.ShowMessage(
      this, {QString("The template was not saved: the character \"%1\" (U+%2) cannot be stored "
                     "in this template file, which holds %3 characters only.\n\n"
                     "Replace or remove it, then save again.")
                 .arg(named.character, named.hex, utf8_ ? "Unicode" : "Windows-1252"),
             "Cannot Save Template", MessageIcon::kExclamation, MessageButtons::kOk,
             MessageButton::kOk});
  return std::nullopt;
}

void TemplateEditor::SetPreviewSettings(std::function<ProjectSettings()> settings) {
  preview_settings_ = std::move(settings);
}

bool TemplateEditor::Preview() {
  const std::optional<std::string> bytes = FileBytesOrSayWhy();
  if (!bytes) return false;
  const ProjectSettings settings = preview_settings_
                                       ? preview_settings_()
                                       : NewProjectSettings(workspace_.app_folder(), 0, 0, 0);
  const auto tell = [this](const QString& text, const char* title) {
    window_system_.ShowMessage(this, {text, title, MessageIcon::kExclamation, MessageButtons::kOk,
                                      MessageButton::kOk});
  };
  std::string error;
  const std::optional<std::string> page = PreviewPage(workspace_, kind_, *bytes, settings, &error);
  if (!page) {
    tell(QString("The template could not be previewed.\n\n%1").arg(FromText(error)),
         "Preview Failed!");
    return false;
  }
  // One file per editor, in a folder of its own outside the output folder;
  // a second preview replaces it.
  if (!preview_dir_) {
    preview_dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/brindlemark-preview-XXXXXX");
  }
  const QString path = preview_dir_->filePath("preview.html");
  QFile file(path);
  if (!preview_dir_->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(page->data(), static_cast<qint64>(page->size())) !=
          static_cast<qint64>(page->size())) {
    tell(QString("The preview could not be written to \"%1\".").arg(path), "Preview Failed!");
    return false;
  }
  file.close();
  QString open_error;
  if (window_system_.OpenPage(path, &open_error)) return true;
  tell(QString("The preview could not be shown in a browser.\n\n%1").arg(open_error),
       "Cannot Open Page");
  return false;
}

bool TemplateEditor::Save() {
  const std::optional<std::string> bytes = FileBytesOrSayWhy();
  if (!bytes) return false;

  const bool existed = FileExists(workspace_.fs(), fileName);
  std::string reason;
  if (!ReplaceTextFile(workspace_.fs(), fileName, *bytes, &reason)) {
    window_system_.ShowMessage(
        this, {QString("The template could not be saved to \"%1\":\n%2\n\nYour text is still in the editor.")
                   .arg(FromLocalPath(fileName), FromLocalPath(reason)),
               "Save Failed!", MessageIcon::kCritical, MessageButtons::kOk, MessageButton::kOk});
    return false;
  }
  if (!existed && populate_templates_) populate_templates_();
  bDirty = false;
  SetCaptionName(FromLocalPath(FileNameOf(fileName)));
  return true;
}

void TemplateEditor::rtbTemplate_Change() {
  bDirty = true;
  setWindowTitle(KindCaption() + FromLocalPath(FileNameOf(fileName)) + "*");
}

void TemplateEditor::InsertPlaceholder(const QString& placeholder) {
  QTextCursor cursor = rtbTemplate->textCursor();
  cursor.insertText(placeholder);  // replaces the selection; the caret ends behind it
  rtbTemplate->setTextCursor(cursor);
}

void TemplateEditor::closeEvent(QCloseEvent* event) {
  if (bDirty) {
    const MessageButton answer = window_system_.ShowMessage(
        this, {"Would you like to save your changes first?", "Save Change?", MessageIcon::kQuestion,
               MessageButtons::kYesNo, MessageButton::kYes});
    // A save that fails keeps the window open: closing would lose the text.
    if (answer != MessageButton::kNo && !Save()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

void TemplateEditor::Form_Resize() {
  // The box fills the client area: the window's width (the outer width less
  // the side borders), the outer height less the frame, title bar and menu
  // bar, and less the bars below the box.
  const double height_twips =
      double(frameGeometry().height()) * kTwipsPerPixel - NonClientHeight(*this);
  const int height =
      std::max(0, int(std::lround(height_twips / kTwipsPerPixel)) - BottomBarsHeight());
  rtbTemplate->setGeometry(0, 0, width(), height);
  PlaceFindBar(height);
}

void TemplateEditor::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void TemplateEditor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Form_Resize();
  WindowEvent(event);
}

void TemplateEditor::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) Form_Resize();
  WindowEvent(event);
}

}  // namespace bm
