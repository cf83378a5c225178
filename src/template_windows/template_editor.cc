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
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "generator/placeholders.h"
#include "library/template_library.h"
#include "report/run_report.h"
#include "template_windows/template_find_bar.h"
#include "template_windows/template_kind_widgets.h"
#include "window_services/text_codec.h"
#include "window_services/window_placement.h"
#include "window_services/window_system.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"

namespace bm {
namespace {

// Where the user's settings keep the editors' size and place.
const QString kPlacementKey = QStringLiteral("templateEditor");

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

// What an article may begin with, as a comment the page never shows: the
// keys its front matter takes.
constexpr std::string_view kFrontMatterExample =
    "<!-- An article may begin with front matter:\n"
    "---\n"
    "title: A walk by the river\n"
    "date: 2026-12-14\n"
    "tags: [walks, rivers]\n"
    "draft: false\n"
    "slug: river-walk\n"
    "summary: Where the river bends.\n"
    "---\n"
    "-->";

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
    {"mnuGeneral", "mnuFeedUrl", "&Feed URL", Qt::Key_F12, kFeedUrlPlaceholder},
    {"mnuIV", "mnuIndexContents", "&Index Contents", Qt::Key_F5, kIndexContentsPlaceholder},
    {"mnuIV", "mnuPagination", "&Pagination", Qt::Key_F10, kPaginationPlaceholder},
    {"mnuAV", "mnuArticleTitle", "Article &Title", Qt::Key_F6, kArticleTitlePlaceholder},
    {"mnuAV", "mnuArticleText", "&Article Text", Qt::Key_F7, kArticleTextPlaceholder},
    {"mnuAV", "mnuInsertKeyword", "Article &Keyword", Qt::Key_F8, kArticleKeywordPlaceholder},
    {"mnuAV", "mnuIndexName", "&Index File Name", Qt::Key_F9, kIndexFileNamePlaceholder},
    {"mnuAV", "mnuArticleDate", "Article &Date", Qt::Key_F11, kArticleDatePlaceholder},
    {"mnuIV", "mnuIndexTitle", "Index &Title", Qt::Key_unknown, kIndexTitlePlaceholder},
    {"mnuAV", "mnuArticleTags", "Article Ta&gs", Qt::Key_unknown, kTagsPlaceholder},
    {"mnuGeneral", "mnuFrontMatter", "Front &Matter of an Article", Qt::Key_unknown,
     kFrontMatterExample},
};

}  // namespace

TemplateEditor::TemplateEditor(TemplateKind kind, ProjectSession& session,
                               WindowSystem& window_system, QWidget* parent)
    : QMainWindow(parent), kind_(kind), session_(session), window_system_(window_system) {
  setObjectName("frmTemplateEditor");
  // A window of its own even when given a parent; it lives until closed.
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Template Editor");

  auto* client = new QWidget(this);
  setCentralWidget(client);
  text_box_ = new TemplateTextBox(client);
  text_box_->setObjectName("rtbTemplate");
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  text_box_->setFont(font);
  connect(text_box_, &QPlainTextEdit::textChanged, this, &TemplateEditor::MarkTextChanged);

  CreateMenus();
  // The opener hides the other kind's submenu too; doing it here keeps a
  // window that was never told from offering the wrong placeholders.
  HideOtherKindSubmenu();
  CreateTools();

  // The text fills the client area, the find bar (when shown) below it.
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(text_box_, 1);
  layout->addWidget(find_bar_);
  // The text box starts 7815 x 3855 twips.
  resize(Px(7815),
         Px(3855) + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  text_box_->setFocus();
}

void TemplateEditor::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnuFile");
  QAction* save = file->addAction("&Save");
  save->setObjectName("mnuSave");
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, [this] { Save(); });
  QAction* preview = file->addAction("Preview in &Browser");
  preview->setObjectName("mnuPreview");
  preview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  connect(preview, &QAction::triggered, this, [this] { Preview(); });
  file->addSeparator()->setObjectName("mnus1");
  QAction* close = file->addAction("&Close Window");
  close->setObjectName("mnuClose");
  close->setShortcut(QKeySequence(Qt::Key_F4));
  connect(close, &QAction::triggered, this, &QWidget::close);

  insert_menu_ = menuBar()->addMenu("&Insert");
  insert_menu_->setObjectName("mnuInsert");
  AddInsertSubmenu("mnuGeneral", "&General Variable");
  index_variables_menu_ = AddInsertSubmenu("mnuIV", "&Index Variable");
  article_variables_menu_ = AddInsertSubmenu("mnuAV", "&Article Variable");

  for (const InsertItem& item : kInsertItems) {
    QMenu* submenu = insert_menu_->findChild<QMenu*>(item.submenu);
    QAction* action = submenu->addAction(item.caption);
    action->setObjectName(item.name);
    if (item.key != Qt::Key_unknown) action->setShortcut(QKeySequence(item.key));
    const QString placeholder = QString::fromLatin1(item.placeholder);
    connect(action, &QAction::triggered, this, [this, placeholder] { InsertPlaceholder(placeholder); });
  }
}

QMenu* TemplateEditor::AddInsertSubmenu(const char* name, const char* caption) {
  QMenu* submenu = insert_menu_->addMenu(caption);
  submenu->setObjectName(name);
  return submenu;
}

QString TemplateEditor::KindCaption() const { return FromAscii(Info(kind_).editorCaption); }

void TemplateEditor::SetFile(std::string path) { file_path_ = std::move(path); }

bool TemplateEditor::LoadFile(std::string* error) {
  // The file's own bytes, not ReadTextFile's lines: saving must give back
  // every byte, line ends included.
  std::string bytes;
  FileError failure;
  if (!ReadFileBytes(session_.workspace().fs(), file_path_, &bytes, &failure)) {
    if (error) *error = failure.reason;
    return false;
  }
  utf8_ = IsValidUtf8(bytes);
  line_end_ = std::string(LineEndOf(bytes));
  // Loading is no change of the user's.
  loading_ = true;
  text_box_->setPlainText(EditorTextOf(bytes, line_end_, utf8_));
  loading_ = false;
  changed_ = false;
  return true;
}

void TemplateEditor::SetCaptionName(const QString& name) { setWindowTitle(KindCaption() + name); }

void TemplateEditor::HideOtherKindSubmenu() {
  QMenu* other = kind_ == TemplateKind::kArticle ? index_variables_menu_ : article_variables_menu_;
  other->menuAction()->setVisible(false);
  other->menuAction()->setEnabled(false);
  // A disabled item's shortcut does nothing, whatever its menu shows.
  for (QAction* action : other->actions()) action->setEnabled(false);
}

QString TemplateEditor::text() const {
  QStringList lines;
  for (QTextBlock block = text_box_->document()->begin(); block.isValid(); block = block.next())
    lines << FileLineOf(block);
  return lines.join(QString::fromLatin1(line_end_.data(), static_cast<qsizetype>(line_end_.size())));
}

std::optional<std::string> TemplateEditor::TemplateBytes(int* bad) const {
  std::string bytes;
  for (QTextBlock block = text_box_->document()->begin(); block.isValid(); block = block.next()) {
    if (block != text_box_->document()->begin()) bytes += line_end_;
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
  const NamedCharacter named = NameCharacterAt(text_box_->document()->toRawText(), bad);
  QTextCursor cursor(text_box_->document());
  cursor.setPosition(bad);
  cursor.setPosition(bad + static_cast<int>(named.character.size()), QTextCursor::KeepAnchor);
  text_box_->setTextCursor(cursor);
  window_system_.ShowMessage(
      this, {QString("The template was not saved: the character \"%1\" (U+%2) cannot be stored "
                     "in this template file, which holds %3 characters only.\n\n"
                     "Replace or remove it, then save again.")
                 .arg(named.character, named.hex, utf8_ ? "Unicode" : "Windows-1252"),
             "Cannot Save Template", MessageIcon::kExclamation, MessageButtons::kOk,
             MessageButton::kOk});
  return std::nullopt;
}

bool TemplateEditor::Preview() {
  const std::optional<std::string> bytes = FileBytesOrSayWhy();
  if (!bytes) return false;
  if (!previewer_)
    previewer_ = std::make_unique<TemplatePreviewer>(
        [this](const TemplatePreviewer::Result& result) { ShowPreview(result); });
  previewer_->Ask({session_.workspace(), kind_, *bytes, session_.settings()});
  return true;
}

bool TemplateEditor::previewPending() const { return previewer_ && previewer_->pending(); }

void TemplateEditor::ShowPreview(const TemplatePreviewer::Result& result) {
  const auto tell = [this](const QString& text, const char* title) {
    window_system_.ShowMessage(this, {text, title, MessageIcon::kExclamation, MessageButtons::kOk,
                                      MessageButton::kOk});
  };
  if (!result.page) {
    tell(QString("The template could not be previewed.\n\n%1")
             .arg(FromText(PreviewProblem(result.outcome))),
         "Preview Failed!");
    return;
  }
  const std::string& page = *result.page;
  // One file per editor, in a folder of its own outside the output folder;
  // a second preview replaces it.
  if (!preview_dir_) {
    preview_dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/brindlemark-preview-XXXXXX");
  }
  const QString path = preview_dir_->filePath("preview.html");
  QFile file(path);
  if (!preview_dir_->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(page.data(), static_cast<qint64>(page.size())) !=
          static_cast<qint64>(page.size())) {
    tell(QString("The preview could not be written to \"%1\".").arg(path), "Preview Failed!");
    return;
  }
  file.close();
  QString open_error;
  if (window_system_.OpenPage(path, &open_error)) return;
  tell(QString("The preview could not be shown in a browser.\n\n%1").arg(open_error),
       "Cannot Open Page");
}

bool TemplateEditor::Save() {
  const std::optional<std::string> bytes = FileBytesOrSayWhy();
  if (!bytes) return false;

  FileWrite done;
  FileError error;
  if (!SaveTemplate(session_.workspace(), file_path_, *bytes, &done, &error)) {
    window_system_.ShowMessage(
        this, {QString("The template could not be saved to \"%1\":\n%2\n\nYour text is still in the editor.")
                   .arg(FromLocalPath(file_path_), FromLocalPath(error.reason)),
               "Save Failed!", MessageIcon::kCritical, MessageButtons::kOk, MessageButton::kOk});
    return false;
  }
  // A new file (or one where a broken link stood) joins its list, chosen
  // there: it is the template just made for this project.
  if (done != FileWrite::kReplaced) {
    session_.RefreshTemplates();
    session_.ChooseTemplateNamed(kind_, FileNameOf(file_path_));
  }
  changed_ = false;
  SetCaptionName(FromLocalPath(FileNameOf(file_path_)));
  return true;
}

void TemplateEditor::MarkTextChanged() {
  if (loading_) return;
  changed_ = true;
  setWindowTitle(KindCaption() + FromLocalPath(FileNameOf(file_path_)) + "*");
}

void TemplateEditor::InsertPlaceholder(const QString& placeholder) {
  QTextCursor cursor = text_box_->textCursor();
  cursor.insertText(placeholder);  // replaces the selection; the caret ends behind it
  text_box_->setTextCursor(cursor);
}

void TemplateEditor::closeEvent(QCloseEvent* event) {
  if (changed_) {
    const MessageButton answer = window_system_.ShowMessage(
        this, {"Would you like to save your changes first?", "Save Change?", MessageIcon::kQuestion,
               MessageButtons::kYesNoCancel, MessageButton::kYes});
    // Cancel (Esc) keeps the window open, and so does a save that fails:
    // closing would lose the text.
    if (answer == MessageButton::kCancel || (answer == MessageButton::kYes && !Save())) {
      event->ignore();
      return;
    }
  }
  RememberPlacement(this, kPlacementKey);
  event->accept();
}

void TemplateEditor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!placed_) {
    placed_ = true;
    // Its designed size, or the size and place the last editor was closed
    // at; on the screen whole.
    PlaceWindow(this, kPlacementKey, size());
  }
  WindowEvent(event);
}

void TemplateEditor::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  WindowEvent(event);
}

}  // namespace bm
