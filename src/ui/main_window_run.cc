// The main window's run: started on its own thread, watched and
// cancelled from the window, its outcome shown when it ends; and the site it
// wrote, shown in a browser.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "generator/generator.h"
#include "project/live_preview_control.h"
#include "ui/background_publish.h"
#include "ui/background_run.h"
#include "ui/main_window.h"
#include "ui/run_message.h"
#include "ui/template_pane.h"
#include "ui/widget_factory.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "workspace/file_helpers.h"

namespace bm {

void MainWindow::StartRun() {
  // The run goes on its own thread; the window repaints, shows its progress
  // and can cancel it. Its end arrives here as a queued call.
  SetRunning(true);
  run_ = std::make_unique<BackgroundRun>(
      session_.workspace(), session_.settings(),
      session_.chosenTemplateName(TemplateKind::kArticle),
      session_.chosenTemplateName(TemplateKind::kIndex),
      [this] { QMetaObject::invokeMethod(this, [this] { FinishRun(); }, Qt::QueuedConnection); },
      // Shift held while pressing Create builds every page afresh.
      QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void MainWindow::FinishRun() {
  if (!run_) return;  // stopped by a close
  run_->Wait();
  const RunOutcome outcome = run_->outcome();
  run_.reset();
  SetRunning(false);
  UpdateViewSite();
  ReportToLivePreview(outcome);
  window_system_.ShowMessage(this, RunMessage(outcome));
}

void MainWindow::StopRun() {
  if (!run_ && !publish_) return;
  if (run_) run_->Cancel();
  if (publish_) publish_->Cancel();
  if (run_) run_->Wait();
  if (publish_) publish_->Wait();
  run_.reset();
  publish_.reset();
  SetRunning(false);
}

void MainWindow::SetRunning(bool running) {
  QWidget* const changers[] = {&Pane(TemplateKind::kArticle), &Pane(TemplateKind::kIndex),
                               Folder(ProjectFolder::kInput).browse,
                               Folder(ProjectFolder::kOutput).browse,
                               alphabetize_box_->parentWidget(), start_button_};
  for (QWidget* widget : changers) widget->setEnabled(!running);
  for (QAction* action : {new_action_, open_action_, recent_menu_->menuAction(), publish_action_,
                          show_changes_action_, publish_to_action_})
    action->setEnabled(!running);
  output_menu_->menuAction()->setEnabled(!running);
  run_progress_->setValue(0);
  run_progress_->setMaximum(1);
  run_progress_->setFormat("%v / %m");
  run_progress_->setToolTip(QString());
  run_progress_->setVisible(running);
  cancel_button_->setEnabled(running);
  cancel_button_->setVisible(running);
  ShowLivePreviewFailure();  // in the progress's place
  if (running) {
    busy_ = std::make_unique<BusyCursor>();
    run_timer_->start();
  } else {
    busy_.reset();
    run_timer_->stop();
  }
}

// ---------------------------------------------------------------------------
// The site

std::string MainWindow::IndexPagePath() const {
  const ProjectSettings& settings = session_.settings();
  FileSystem& fs = session_.workspace().fs();
  const std::string page = JoinPath(settings.outputFolder, IndexPageName(settings.fileExtension));
  if (!FileExists(fs, page)) return {};
  return ResolvePath(fs, page);
}

std::string MainWindow::LivePreviewAddress() const {
  return live_preview_ ? live_preview_->address() : std::string();
}

void MainWindow::UpdateViewSite() {
  view_site_action_->setEnabled(!LivePreviewAddress().empty() || !IndexPagePath().empty());
}

void MainWindow::ViewSite() {
  UpdateViewSite();
  QString error;
  // While the live preview serves the site, its address: a tab opened there
  // reloads with every build, and a page file opened as a file never does.
  if (const std::string address = LivePreviewAddress(); !address.empty()) {
    if (window_system_.OpenAddress(FromText(address), &error)) return;
  } else {
    const std::string page = IndexPagePath();
    if (page.empty()) return;
    if (window_system_.OpenPage(FromLocalPath(page), &error)) return;
  }
  Tell(QString("The site could not be shown in a browser.\n\n%1").arg(error),
       "Cannot Open Page", MessageIcon::kExclamation);
}

}  // namespace bm
