// The main window's live preview (Output > Live Preview): the site of the
// project as it stands in the window, saved or not, served to the browser
// and built again when a file it is built from changes or a setting changes
// in the window.
//
// The preview itself is a LivePreviewControl, as the command's is: builds
// run on its own thread and never touch the session; the window hands it a
// copy of what a build takes whenever the session changes, and shows what
// it says.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "live_preview/live_preview_error.h"
#include "project/live_preview_control.h"
#include "project/site_build.h"
#include "report/run_report.h"
#include "ui/elastic_client.h"
#include "ui/main_window.h"
#include "ui/run_message.h"
#include "ui/widget_factory.h"
#include "window_services/text_codec.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"
#include "workspace/clock.h"

namespace bm {

void MainWindow::CreateLivePreviewArea(QWidget* client) {
  // Where the site is served, below the template lists while the preview is
  // on, the address on a line of its own. It keeps to the right edge with
  // the buttons below it.
  live_preview_label_ = new QLabel(client);
  live_preview_label_->setObjectName("lblLivePreview");
  live_preview_label_->setGeometry(Twips(7440, 3000, 1935, 735));
  live_preview_label_->setWordWrap(false);
  live_preview_label_->setTextFormat(Qt::RichText);
  live_preview_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  live_preview_label_->hide();

  // Why the last build failed, in the run's words, below the buttons, where
  // a run shows its progress while it goes on.
  live_preview_failure_label_ = new QLabel(client);
  live_preview_failure_label_->setObjectName("lblLivePreviewFailure");
  live_preview_failure_label_->setGeometry(Twips(7440, 5895, 1935, 1080));
  live_preview_failure_label_->setWordWrap(true);
  live_preview_failure_label_->setTextFormat(Qt::PlainText);
  live_preview_failure_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  live_preview_failure_label_->hide();
}

void MainWindow::CreateLivePreview() {
  live_preview_action_ =
      MakeAction("mnuLivePreview", "&Live Preview", output_menu_);
  live_preview_action_->setCheckable(true);
  connect(live_preview_action_, &QAction::toggled, this, [this](bool on) {
    if (on && !live_preview_->running()) StartLivePreview();
    if (!on) StopLivePreview();
  });

  connect(live_preview_label_, &QLabel::linkActivated, this, [this](const QString& address) {
    QString error;
    if (!window_system_.OpenAddress(address, &error))
      Tell(QString("The live preview could not be shown in a browser.\n\n%1").arg(error),
           "Cannot Open Page", MessageIcon::kExclamation);
  });

  // Each build of the preview's own is shown once it is in.
  LivePreviewControl::Hooks hooks;
  hooks.clock = SystemNow;
  hooks.built = [this](const SiteBuild& build) {
    QMetaObject::invokeMethod(
        this, [this, error = build.error] { LivePreviewBuilt(error); }, Qt::QueuedConnection);
  };
  live_preview_ =
      std::make_unique<LivePreviewControl>(session_.workspace(), LivePreviewRequest{}, hooks);

  // A change is dealt with once it is complete (an opened project stops
  // the preview first), by a timer: it runs even while the window's events
  // are being waited for.
  live_preview_timer_ = new QTimer(this);
  live_preview_timer_->setSingleShot(true);
  live_preview_timer_->setInterval(0);
  connect(live_preview_timer_, &QTimer::timeout, this, [this] { LivePreviewProjectChanged(); });
  live_preview_listener_ = session_.Listen([this](ProjectParts parts) {
    if (!live_preview_->running()) return;
    // A save changes no page; a change of a setting does.
    constexpr ProjectParts kSaving = {ProjectPart::kProjectFile, ProjectPart::kRecentProjects};
    ProjectParts touched = kSaving;
    touched |= parts;
    if (touched == kSaving) return;
    live_preview_timer_->start();
  });
}

void MainWindow::StartLivePreview() {
  live_preview_->Take(session_);
  if (std::optional<LivePreviewStartError> error = live_preview_->Start())
    return RefuseLivePreview(*error);
  live_preview_opens_browser_ = true;  // once the first build, on the preview's thread, is in
  ShowLivePreviewAddress("");
  live_preview_label_->show();
  UpdateViewSite();
  const QSignalBlocker quiet(live_preview_action_);
  live_preview_action_->setChecked(true);
}

void MainWindow::StopLivePreview() {
  if (!live_preview_->running()) return;
  live_preview_->Stop();
  ShowLivePreviewOff();
}

void MainWindow::ShowLivePreviewOff() {
  live_preview_timer_->stop();
  live_preview_label_->hide();
  live_preview_error_.clear();
  ShowLivePreviewFailure();
  UpdateViewSite();
  const QSignalBlocker quiet(live_preview_action_);
  live_preview_action_->setChecked(false);
}

void MainWindow::RefuseLivePreview(const LivePreviewStartError& error) {
  ShowLivePreviewOff();
  if (error.kind == LivePreviewStartError::Kind::kNoOutputFolder) {
    window_system_.ShowMessage(this, RunMessage(error.run));
    return;
  }
  MessageRequest message;
  message.text = QString("The live preview could not be started: %1.")
                     .arg(FromText(ErrorText(error.preview)));
  message.title = "Live Preview";
  message.icon = MessageIcon::kExclamation;
  window_system_.ShowMessage(this, message);
}

void MainWindow::LivePreviewProjectChanged() {
  if (!live_preview_->running()) return;
  const SitePlaces served = live_preview_->places();
  // Other folders, or pages of another extension: served and watched anew.
  if (std::optional<LivePreviewStartError> error = live_preview_->ProjectChanged(session_))
    return RefuseLivePreview(*error);
  if (!(live_preview_->places() == served)) ShowLivePreviewAddress("");
}

void MainWindow::LivePreviewBuilt(const std::string& error) {
  if (!live_preview_->running()) return;
  UpdateViewSite();
  ShowLivePreviewAddress(error);
  if (!live_preview_opens_browser_) return;
  live_preview_opens_browser_ = false;
  QString problem;
  if (!window_system_.OpenAddress(FromText(live_preview_->address()), &problem))
    Tell(QString("The live preview could not be shown in a browser.\n\n%1").arg(problem),
         "Cannot Open Page", MessageIcon::kExclamation);
}

void MainWindow::ShowLivePreviewAddress(const std::string& error) {
  const QString address = FromText(live_preview_->address());
  // On one line: without "http://" where the label has no room for it.
  QString shown = address;
  const QRect room = live_preview_label_->contentsRect();
  if (live_preview_label_->fontMetrics().horizontalAdvance(shown) > room.width())
    shown = address.mid(address.indexOf(u"//") + 2);
  live_preview_label_->setText(QString("Live Preview:<br><a href=\"%1\">%2</a>")
                                   .arg(address.toHtmlEscaped(), shown.toHtmlEscaped()));
  live_preview_label_->setToolTip(address);
  live_preview_error_ = FromText(error);
  ShowLivePreviewFailure();
}

void MainWindow::ShowLivePreviewFailure() {
  QLabel& label = *live_preview_failure_label_;
  const bool shown = live_preview_ && live_preview_->running() && !live_preview_error_.isEmpty() &&
                     run_progress_->isHidden();
  if (shown) {
    label.setText(FitWrapped(label, "The last build failed: " + live_preview_error_));
    label.setToolTip(live_preview_error_);
  }
  label.setVisible(shown);
}

void MainWindow::ReportToLivePreview(const RunOutcome& outcome) {
  if (!live_preview_->running()) return;
  const std::string error = outcome.completed() ? std::string() : OutcomeText(outcome);
  live_preview_->Report(RebuildResultOf(outcome, error));
  ShowLivePreviewAddress(error);
}

}  // namespace bm
