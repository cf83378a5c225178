// The main window's publish: the destination asked for, the site built and
// published on its own thread, watched and cancelled as a run is, and its
// outcome told when it ends.
#include <QAction>
#include <QStringList>
#include <memory>
#include <variant>

#include "publish/destination.h"
#include "publish/open_remote.h"
#include "report/publish_report.h"
#include "ui/background_publish.h"
#include "ui/main_window.h"
#include "ui/run_message.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// What Test Connection finds at `address`: how many files are there, or
// why it cannot be reached.
QString TryDestination(FileSystem& fs, const QString& address) {
  const auto parsed = ParseDestination(ToText(address));
  if (const std::string* problem = std::get_if<std::string>(&parsed))
    return FromText("No: " + *problem + ".");
  const Destination& destination = std::get<Destination>(parsed);
  if (destination.kind == DestinationKind::kFolder &&
      fs.Stat(destination.path).kind == FileKind::kMissing)
    return "The folder does not exist yet: publishing makes it.";
  std::string why;
  const std::unique_ptr<Remote> remote = OpenRemote(fs, destination, {}, &why);
  if (!remote) return FromText("No: " + why + ".");
  std::vector<RemoteFile> files;
  RemoteError error;
  if (!remote->List(&files, &error)) return FromText("No: " + RemoteErrorText(error) + ".");
  return FromText("Connected: " + std::to_string(files.size()) +
                  (files.size() == 1 ? " file is there." : " files are there."));
}

}  // namespace

bool MainWindow::AskPublishDestination() {
  DestinationRequest request;
  request.address = FromText(session_.settings().publishTo);
  FileSystem& fs = session_.workspace().fs();
  request.test = [&fs](const QString& address) { return TryDestination(fs, address); };
  const std::optional<QString> address = window_system_.AskPublishDestination(this, request);
  if (!address) return false;
  const std::string text = ToText(*address);
  if (const auto parsed = ParseDestination(text); std::holds_alternative<std::string>(parsed)) {
    Tell(FromText("The site cannot be published to \"" + text + "\": " +
                  std::get<std::string>(parsed) + "."),
         "Publish To", MessageIcon::kExclamation);
    return false;
  }
  session_.SetPublishTo(text);
  return true;
}

void MainWindow::StartPublish(bool dry_run, int max_deletes) {
  if (run_ || publish_) return;
  if (session_.settings().publishTo.empty() && !AskPublishDestination()) return;
  SetRunning(true);
  publish_ = std::make_unique<BackgroundPublish>(
      session_.workspace(), session_.settings(),
      session_.chosenTemplateName(TemplateKind::kArticle),
      session_.chosenTemplateName(TemplateKind::kIndex), dry_run, max_deletes, [this] {
        QMetaObject::invokeMethod(this, [this] { FinishPublish(); }, Qt::QueuedConnection);
      });
}

void MainWindow::FinishPublish() {
  if (!publish_) return;  // stopped by a close
  publish_->Wait();
  const std::unique_ptr<BackgroundPublish> done = std::move(publish_);
  SetRunning(false);
  UpdateViewSite();
  ReportToLivePreview(done->run());
  if (!done->run().completed()) {
    window_system_.ShowMessage(this, RunMessage(done->run()));
    return;
  }
  if (!done->publish()) {
    Tell(FromText("The site was built but cannot be published: " + done->problem() + "."),
         "Publish", MessageIcon::kExclamation);
    return;
  }
  const PublishOutcome& outcome = *done->publish();
  if (outcome.status == PublishStatus::kTooManyDeletions) {
    // The command stops here; the window asks instead.
    MessageRequest ask(
        FromText("The publish would remove " + std::to_string(outcome.deletions) +
                 " files from " + done->destination() + ", more than the " +
                 std::to_string(done->maxDeletes()) + " allowed. Remove them?"),
        "Publish", MessageIcon::kQuestion, MessageButtons::kYesNo, MessageButton::kNo);
    for (const std::string& name : outcome.toRemove) ask.details += FromText(name) + "\n";
    if (window_system_.ShowMessage(this, ask) == MessageButton::kYes)
      StartPublish(done->dryRun(), outcome.deletions);
    return;
  }
  const bool failed = outcome.status != PublishStatus::kDone;
  MessageRequest told(
      FromText(PublishOutcomeText(outcome, done->destination(), done->dryRun(),
                                  done->maxDeletes())),
      done->dryRun() ? "Changes" : failed ? "Publish" : "Published!",
      failed ? MessageIcon::kCritical : MessageIcon::kInformation, MessageButtons::kOk,
      MessageButton::kOk);
  if (done->dryRun()) {
    for (const std::string& name : outcome.toUpload) told.details += FromText("upload " + name) + "\n";
    for (const std::string& name : outcome.toRemove) told.details += FromText("remove " + name) + "\n";
  }
  if (outcome.renameOverRefused)
    told.details += "The server does not rename over a file, so each changed file's old copy "
                    "was removed just before its new one took its place.\n";
  window_system_.ShowMessage(this, told);
}

}  // namespace bm
