// The template editor: a plain-text editor window for one template file,
// with an Insert menu for the placeholders of its kind. Any number may be
// open at once, each modeless and living until it is closed.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_

#include <QMainWindow>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "template_windows/template_file_watch.h"
#include "library/template_kind.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

class QLabel;
class QPlainTextEdit;
class QMenu;
class QToolButton;

namespace bm {

class TemplateFindBar;
class TemplateHighlighter;
class WindowSystem;

class TemplateEditor : public QMainWindow {
  Q_OBJECT
 public:
  /// `populate_templates` refills the main window's template lists; the
  /// editor calls it after a save that created the file. It may be empty.
  /// The template file is reached through `workspace`, which must outlive
  /// the editor.
  TemplateEditor(TemplateKind kind, const Workspace& workspace, WindowSystem& window_system,
                    std::function<void()> populate_templates, QWidget* parent = nullptr);

  /// Full path of the template file. The opener sets it before showing.
  std::string fileName;
  /// True while the text has changes that are not saved.
  bool bDirty = false;

  TemplateKind kind() const { return kind_; }

  /// Replaces the text with the file's bytes, read as UTF-8 when they are
  /// valid UTF-8 and as Windows-1252 otherwise, its lines split where the
  /// file's first line ends. False with *error (the system's reason) when
  /// the file cannot be read; the text is then left as it was. Saving keeps
  /// that encoding and line end, so the text unchanged writes the same bytes
  /// back. A new template is UTF-8 with CR LF line ends.
  bool LoadFile(const std::string& path, std::string* error);
  /// Sets the caption to the kind's caption text followed by `name`.
  void SetCaptionName(const QString& name);
  /// Hides and disables the other kind's Insert submenu and its shortcuts.
  void HideOtherKindSubmenu();
  /// The Save command. False when nothing was written (a message was shown).
  bool Save();
  /// Where File > Preview in Browser takes the settings a run would use
  /// (the main window's); without it, a new project's.
  void SetPreviewSettings(std::function<ProjectSettings()> settings);
  /// File > Preview in Browser: fills the template as a run would, writes
  /// the page to a temporary file (the same one each time) and opens it in
  /// the browser. False when no page was shown; a message said why.
  bool Preview();
  /// The text of rtbTemplate as Save writes it (lines joined with the
  /// template's line end).
  QString text() const;

  /// The highlighting of rtbTemplate, with its counts of placeholders that
  /// a run leaves in the page as written.
  TemplateHighlighter* highlighter() const { return highlighter_; }
  /// Selects the next such placeholder after the caret, going on from the
  /// top once. False when the template holds none.
  bool GoToNextProblem();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenus();
  QMenu* AddInsertSubmenu(const char* name, const char* caption);
  void rtbTemplate_Change();
  void InsertPlaceholder(const QString& placeholder);
  void Form_Resize();
  /// The bytes Save writes, or nothing when a character has no byte; then
  /// *bad is its position in the document.
  std::optional<std::string> TemplateBytes(int* bad) const;
  /// TemplateBytes, or nothing once the character without bytes is shown
  /// and named in a message.
  std::optional<std::string> FileBytesOrSayWhy();
  QString KindCaption() const;

  // The editing tools (frm_template_editor_tools.cc): the Edit menu, the find
  // bar, highlighting, the status bar, and noticing changes made on disk.
  void CreateTools();
  void CreateEditMenu();
  void CreateStatusBar();
  void UpdatePosition();
  void UpdateProblems();
  /// The height of the bars shown below rtbTemplate.
  int BottomBarsHeight() const;
  /// Puts the find bar, when shown, below rtbTemplate, whose height is `top`.
  void PlaceFindBar(int top);
  /// Shown, activated or left: notes or checks the file on disk.
  void WindowEvent(QEvent* event);
  void NoteFileOnDisk();
  void CheckFileOnDisk();
  void ReloadFromDisk();
  std::optional<std::string> FileOnDisk() const;

  TemplateKind kind_;
  bool utf8_ = true;              // the template file's encoding: UTF-8, else Windows-1252
  std::string lineEnd_ = "\r\n";  // what ends its lines
  Workspace workspace_;
  WindowSystem& window_system_;
  std::function<void()> populate_templates_;
  std::function<ProjectSettings()> preview_settings_;
  std::unique_ptr<QTemporaryDir> preview_dir_;

  QWidget* client_;  // the client area below the menu bar
  QPlainTextEdit* rtbTemplate;
  QMenu* mnuFile;
  QMenu* mnuInsert;
  QMenu* mnuGeneral;
  QMenu* mnuIV;
  QMenu* mnuAV;

  TemplateHighlighter* highlighter_ = nullptr;
  TemplateFindBar* fraFind = nullptr;
  QLabel* lblPosition = nullptr;
  QToolButton* cmdProblems = nullptr;
  TemplateFileWatch file_watch_;
  bool file_noted_ = false;
  bool checking_disk_ = false;
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_EDITOR_H_
