// The main window's live preview (Output > Live Preview): the site of the
// project as it stands in the window, saved or not, served to the browser
// and built again when a file it is built from changes or a setting changes
// in the window.
//
// Builds run on the preview's own thread. They never touch the session:
// the window copies what a build takes from the session whenever it
// changes, and a build takes the copy as it stands when it starts.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <string>

#include "live_preview/live_preview.h"
#include "project/site_build.h"
#include "report/run_report.h"
#include "ui/elastic_client.h"
#include "ui/main_window.h"
#include "ui/run_message.h"
#include "ui/window_live_preview.h"
#include "ui/widget_factory.h"
#include "window_services/text_codec.h"
#include "window_services/window_units.h"
#include "workspace/file_helpers.h"

namespace bm {

void MainWindow::CreateLivePreview() {
  live_preview_action_ =
      MakeAction("mnuLivePreview", "&Live Preview", output_menu_);
  live_preview_action_->setCheckable(true);
  connect(live_preview_action_, &QAction::toggled, this, [this](bool on) {
    if (on && !live_preview_) StartLivePreview(/*open_browser=*/true);
    if (!on) StopLivePreview();
  });

  // Where the site is served, below the template lists while the preview is on.
  // It keeps to the right edge with the buttons below it.
  live_preview_label_ = new QLabel(client_);
  live_preview_label_->setObjectName("lblLivePreview");
  live_preview_label_->setGeometry(Twips(7440, 3000, 1935, 735));
  client_->Stretch(live_preview_label_, {.left = 1, .top = 1});
  live_preview_label_->setWordWrap(true);
  live_preview_label_->setTextFormat(Qt::RichText);
  live_preview_label_->hide();
  connect(live_preview_label_, &QLabel::linkActivated, this, [this](const QString& address) {
    QString error;
    if (!window_system_.OpenAddress(address, &error))
      Tell(QString("The live preview could not be shown in a browser.\n\n%1").arg(error),
           "Cannot Open Page", MessageIcon::kExclamation);
  });
}

void MainWindow::StartLivePreview(bool open_browser) {
  auto preview = std::make_unique<WindowLivePreview>(session_.workspace());
  if (live_preview_) preview->port = live_preview_->port;
  StopLivePreview();
  preview->Take(session_);
  preview->places = SitePlacesOf(session_);
  preview->open_browser = open_browser;
  const auto refuse = [this](const MessageRequest& message) {
    const QSignalBlocker quiet(live_preview_action_);
    live_preview_action_->setChecked(false);
    window_system_.ShowMessage(this, message);
  };

  // The site is served from the output folder, so it must be there; when
  // it is not, the run's own checks say why.
  FileSystem& fs = session_.workspace().fs();
  if (preview->places.output.empty() ||
      fs.Stat(preview->places.output).kind != FileKind::kDirectory) {
    const SiteBuild build = preview->Build();
    if (!build.outcome.completed()) return refuse(RunMessage(build.outcome));
    preview->places = SitePlacesOf(session_);
  }

  LivePreviewOptions options;
  options.server.folder = preview->places.output;
  options.server.page_extension = preview->places.extension;
  options.server.port = preview->port;
  options.watch.folders = preview->places.sources;
  options.watch.ignored = {preview->places.output};
  WindowLivePreview* raw = preview.get();
  std::string error;
  preview->preview = LivePreview::Start(
      std::move(options),
      [this, raw] {
        const SiteBuild build = raw->Build();
        QMetaObject::invokeMethod(
            this, [this, error = build.error] { LivePreviewBuilt(error); }, Qt::QueuedConnection);
        return RebuildResult{build.changed, build.error};
      },
      nullptr, &error);
  if (!preview->preview) {
    MessageRequest message;
    message.text = QString("The live preview could not be started: %1.").arg(FromText(error));
    message.title = "Live Preview";
    message.icon = MessageIcon::kExclamation;
    return refuse(message);
  }
  preview->port = preview->preview->server()->port();
  // A change is dealt with once it is complete (an opened project stops
  // the preview first), by a timer: it runs even while the window's events
  // are being waited for.
  preview->change_timer.setSingleShot(true);
  preview->change_timer.setInterval(0);
  connect(&preview->change_timer, &QTimer::timeout, this, [this] { LivePreviewProjectChanged(); });
  preview->listener = session_.Listen([this](ProjectParts parts) {
    if (!live_preview_) return;
    // A save changes no page; a change of a setting does.
    constexpr ProjectParts kSaving = {ProjectPart::kProjectFile, ProjectPart::kRecentProjects};
    ProjectParts touched = kSaving;
    touched |= parts;
    if (touched == kSaving) return;
    live_preview_->change_timer.start();
  });
  live_preview_ = std::move(preview);

  ShowLivePreviewAddress("");
  live_preview_label_->show();
  {
    const QSignalBlocker quiet(live_preview_action_);
    live_preview_action_->setChecked(true);
  }
  live_preview_->preview->RebuildSoon();  // the first build, on the preview's thread
}

void MainWindow::StopLivePreview() {
  if (!live_preview_) return;
  session_.StopListening(live_preview_->listener);
  live_preview_->Stop();
  live_preview_.reset();
  live_preview_label_->hide();
  const QSignalBlocker quiet(live_preview_action_);
  live_preview_action_->setChecked(false);
}

void MainWindow::LivePreviewProjectChanged() {
  if (!live_preview_) return;
  live_preview_->Take(session_);
  // Other folders, or pages of another extension: served and watched anew.
  if (!(SitePlacesOf(session_) == live_preview_->places)) return StartLivePreview(false);
  live_preview_->preview->RebuildSoon();
}

void MainWindow::LivePreviewBuilt(const std::string& error) {
  if (!live_preview_) return;
  UpdateViewSite();
  ShowLivePreviewAddress(error);
  if (!live_preview_->open_browser) return;
  live_preview_->open_browser = false;
  QString problem;
  if (!window_system_.OpenAddress(FromText(live_preview_->preview->address()), &problem))
    Tell(QString("The live preview could not be shown in a browser.\n\n%1").arg(problem),
         "Cannot Open Page", MessageIcon::kExclamation);
}

void MainWindow::ShowLivePreviewAddress(const std::string& error) {
  const QString address = FromText(live_preview_->preview->address()).toHtmlEscaped();
  QString text = QString("Live Preview:<br><a href=\"%1\">%1</a>").arg(address);
  if (!error.empty()) text += "<br>The last build failed: the browser shows why.";
  live_preview_label_->setText(text);
  live_preview_label_->setToolTip(FromText(error));
}

void MainWindow::ReportToLivePreview(const RunOutcome& outcome) {
  if (!live_preview_) return;
  live_preview_->preview->Report(
      {outcome.filesChanged > 0, outcome.completed() ? std::string() : OutcomeText(outcome)});
}

}  // namespace bm
