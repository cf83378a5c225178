// The template editor: a plain-text editor window for one template file,
// with an Insert menu for the placeholders of its kind. Any number may be
// open at once, each modeless and living until it is closed.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_

#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "library/template_kind.h"
#include "project/project_session.h"
#include "template_windows/template_file_watch.h"
#include "template_windows/template_previewer.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace bm {

class TemplateFindBar;
class TemplateHighlighter;
class WindowSystem;

class TemplateEditor : public QMainWindow {
  Q_OBJECT
 public:
  /// An editor of a template of `kind` in `session`'s workspace. Its
  /// preview takes the session's settings, and a save that creates the file
  /// reads the session's template lists again. The session and the window
  /// system must outlive the editor.
  TemplateEditor(TemplateKind kind, ProjectSession& session, WindowSystem& window_system,
                 QWidget* parent = nullptr);

  TemplateKind kind() const { return kind_; }
  /// The full path of the template file. The opener sets it before showing.
  const std::string& filePath() const { return file_path_; }
  void SetFile(std::string path);
  /// True while the text has changes that are not saved.
  bool hasUnsavedChanges() const { return changed_; }

  /// Replaces the text with the template file's bytes, read as UTF-8 when
  /// they are valid UTF-8 and as Windows-1252 otherwise, its lines split
  /// where the file's first line ends; the text is then unchanged. False
  /// with *error (the system's reason) when the file cannot be read; the
  /// text is then left as it was. Saving keeps that encoding and line end,
  /// so the text unchanged writes the same bytes back. A new template is
  /// UTF-8 with CR LF line ends.
  bool LoadFile(std::string* error);
  /// Sets the caption to the kind's caption text followed by `name`.
  void SetCaptionName(const QString& name);
  /// Hides and disables the other kind's Insert submenu and its shortcuts.
  void HideOtherKindSubmenu();
  /// The Save command. False when nothing was written (a message was shown).
  bool Save();
  /// File > Preview in Browser: fills the template as a run with the
  /// session's settings would, writes the page to a temporary file (the same
  /// one each time) and opens it in the browser. The page is made off the
  /// window's thread (an index template's takes every article) and shown
  /// when it is in; a preview asked for before that replaces the one under
  /// way. False when none was asked for (the text cannot be stored); a
  /// message said why, as it does for a preview that cannot be shown.
  bool Preview();
  /// True from Preview until its page is shown, or a message said why not.
  bool previewPending() const;
  /// The template's text as Save writes it (lines joined with the
  /// template's line end).
  QString text() const;

  /// The highlighting of the text, with its counts of placeholders that a
  /// run leaves in the page as written.
  TemplateHighlighter* highlighter() const { return highlighter_; }
  /// Selects the next such placeholder after the caret, going on from the
  /// top once. False when the template holds none.
  bool GoToNextProblem();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenus();
  QMenu* AddInsertSubmenu(const char* name, const char* caption);
  /// The text was edited: the window is marked changed.
  void MarkTextChanged();
  void InsertPlaceholder(const QString& placeholder);
  /// The bytes Save writes, or nothing when a character has no byte; then
  /// *bad is its position in the document.
  std::optional<std::string> TemplateBytes(int* bad) const;
  /// TemplateBytes, or nothing once the character without bytes is shown
  /// and named in a message.
  std::optional<std::string> FileBytesOrSayWhy();
  QString KindCaption() const;
  /// A preview is in: its page written and opened, or why not said.
  void ShowPreview(const TemplatePreviewer::Result& result);

  // The editing tools (template_editor_tools.cc): the Edit menu, the find
  // bar, highlighting, the status bar, and noticing changes made on disk.
  void CreateTools();
  void CreateEditMenu();
  void CreateStatusBar();
  void UpdatePosition();
  void UpdateProblems();
  /// Shown, activated or left: notes or checks the file on disk.
  void WindowEvent(QEvent* event);
  void NoteFileOnDisk();
  void CheckFileOnDisk();
  void ReloadFromDisk();
  std::optional<std::string> FileOnDisk() const;

  TemplateKind kind_;
  ProjectSession& session_;
  WindowSystem& window_system_;
  std::string file_path_;
  bool changed_ = false;
  bool loading_ = false;           // the text is being loaded, which is no change
  bool placed_ = false;            // placed on its screen at its first showing
  bool utf8_ = true;               // the template file's encoding: UTF-8, else Windows-1252
  std::string line_end_ = "\r\n";  // what ends its lines
  std::unique_ptr<QTemporaryDir> preview_dir_;

  QPlainTextEdit* text_box_;
  QMenu* insert_menu_;
  QMenu* index_variables_menu_;
  QMenu* article_variables_menu_;

  TemplateHighlighter* highlighter_ = nullptr;
  TemplateFindBar* find_bar_ = nullptr;
  QLabel* position_label_ = nullptr;
  QToolButton* problems_button_ = nullptr;
  TemplateFileWatch file_watch_;
  bool file_noted_ = false;
  bool checking_disk_ = false;
  // Last: it is stopped before anything it shows a page with goes.
  std::unique_ptr<TemplatePreviewer> previewer_;
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_
