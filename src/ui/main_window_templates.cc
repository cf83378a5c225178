// The main window's template lists: New, Edit and Delete of both kinds,
// and the editor windows they open.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/template_library.h"
#include "template_windows/template_editor.h"
#include "template_windows/template_kind_widgets.h"
#include "ui/main_window.h"
#include "window_services/text_codec.h"

namespace bm {

// Carries out the template lists' New, Edit and Delete actions. New and Edit both end in
// OpenEditor, which builds a TemplateEditor on this window's session and window system, loads the
// file when asked, and shows the editor as a window of its own. New checks the typed name before
// anything else and writes no file. Delete asks before removing anything, notes which neighbour to
// choose next, refreshes the session's lists whether or not the delete worked, and reports any
// failure through Tell.
void MainWindow::OpenEditor(TemplateKind kind, const std::string& path, const QString& name,
                            bool load) {
  // Editors are windows of their own and may outlive this one; they share
  // the session with it.
  auto editor = std::make_unique<TemplateEditor>(kind, session_, window_system_);
  editor->SetFile(path);
  std::string error;
  // A new template is opened with load false, so the editor starts empty and its file does not
  // exist until the first save.
  if (load && !editor->LoadFile(&error)) {
    Tell(QString("The template \"%1\" could not be opened.\n\n%2").arg(name, FromText(error)),
         "Cannot Open Template", MessageIcon::kCritical);
    // On a failed load the unique_ptr destroys the editor before it is ever shown.
    return;
  }
  editor->SetCaptionName(name);
  editor->HideOtherKindSubmenu();
  // release hands the editor over to the shown window. It has no parent here, so closing or
  // destroying the main window does not take it along.
  editor.release()->show();
}

void MainWindow::NewTemplate(TemplateKind kind) {
  const QString typed = window_system_.AskTemplateName(this);
  // An empty answer covers Cancel, the close box, and nothing typed. All of them quietly do
  // nothing.
  if (typed.isEmpty()) return;
  // NewTemplateFileName adds ".html" only when no extension was typed. "plain" becomes
  // "plain.html", while "notes.txt" and "page.htm" stay as typed.
  const std::string name = NewTemplateFileName(ToLocalPath(typed));
  if (const std::string problem = TemplateNameProblem(name); !problem.empty()) {
    Tell(QString("\"%1\" cannot be used as a template name. %2\n\nPlease choose another name.")
             .arg(typed, FromText(problem)),
         "Invalid Template Name", MessageIcon::kExclamation);
    return;
  }

  const TemplateLocation location = LocateTemplate(session_.workspace(), kind, name);
  // An existing file, even one matched in a different case, is opened and loaded after the notice,
  // instead of being replaced.
  if (location.exists) {
    Tell("That file already exists, click OK to open it.", "File Exists!",
         MessageIcon::kExclamation);
  }
  OpenEditor(kind, location.path, FromLocalPath(name), location.exists);
}

void MainWindow::EditTemplate(TemplateKind kind) {
  const std::optional<std::string> chosen = session_.chosenTemplateName(kind);
  if (!chosen) return;
  OpenEditor(kind, TemplatePath(session_.workspace(), kind, *chosen), FromLocalPath(*chosen),
             true);
}

void MainWindow::DeleteTemplate(TemplateKind kind) {
  const std::optional<std::string> chosen = session_.chosenTemplateName(kind);
  if (!chosen) return;
  MessageRequest question;
  question.text = "Are you sure you want to delete this template?";
  question.title = FromAscii(Info(kind).deleteTitle);
  question.icon = MessageIcon::kQuestion;
  question.buttons = MessageButtons::kYesNoCancel;
  question.defaultButton = MessageButton::kNo;
  if (window_system_.ShowMessage(this, question) != MessageButton::kYes) return;

  // The neighbour takes its place: the next template, or the one before
  // the last.
  const std::vector<std::string>& names = session_.templateNames(kind);
  // chosen was found, so the row is a valid index and the cast cannot wrap.
  const std::size_t row = static_cast<std::size_t>(session_.chosenTemplate(kind));
  std::optional<std::string> neighbour;
  // With three names, deleting row 0 or row 1 chooses the next name. Deleting row 2 chooses
  // names[1]. A single name leaves neighbour empty.
  if (row + 1 < names.size())
    neighbour = names[row + 1];
  else if (row > 0)
    neighbour = names[row - 1];

  FileError error;
  const bool deleted = ::bm::DeleteTemplate(session_.workspace(), kind, *chosen, &error);
  // Refreshing first shifts the rows, so the neighbour is chosen again by name. The refresh also
  // runs after a failure, so the list matches the disk.
  session_.RefreshTemplates();
  if (deleted && neighbour) session_.ChooseTemplateNamed(kind, *neighbour);
  if (!deleted) {
    Tell(QString("The template \"%1\" could not be deleted.\n\n%2")
             .arg(FromLocalPath(*chosen), FromText(error.reason)),
         "Cannot Delete Template", MessageIcon::kCritical);
  }
}

}  // namespace bm
