// The main window's publish: the destination asked for, with its user and
// password, the site built and published on its own thread, watched and
// cancelled as a run is, what the server needs asked on the way, and its
// outcome told when it ends.
#include <QAction>
#include <QProgressBar>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "publish/destination.h"
#include "publish/open_remote.h"
#include "report/publish_report.h"
#include "ui/background_publish.h"
#include "ui/main_window.h"
#include "ui/publish_login.h"
#include "ui/run_message.h"
#include "ui/window_questions.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

// How the keyring's own tools show a password kept for `destination`.
std::string KeyringLabel(const Destination& destination) {
  return "Brindlemark: " + (destination.user.empty() ? "" : destination.user + "@") +
         destination.host;
}

}  // namespace

// Serves as the Publish To dialog's Test Connection callback. It joins the user into the address
// so that the in-memory password is looked up under the same text that AskPublishDestination keeps
// it under.
QString MainWindow::TestDestination(DestinationAnswer fields) {
  // The password typed, else the one kept in memory, else the keyring's,
  // read aside with the connection so the window never waits on them.
  const std::string address = ToText(JoinUser(fields.address, fields.user));
  std::optional<std::string> password = TakePassword(fields.password);
  // A typed password is never overridden, even a wrong one. Only an empty field falls back to the
  // in-memory password, and when that is absent too, the keyring is read inside TryDestination.
  if (password->empty()) password = kept_password_.For(address);
  const QString found = TryDestination(address, password);
  // Whatever password was used is wiped here on every path, once the attempt has ended.
  if (password) WipePassword(*password);
  return found;
}

QString MainWindow::TryDestination(const std::string& address,
                                   const std::optional<std::string>& password) {
  const auto parsed = ParseDestination(address);
  if (const std::string* problem = std::get_if<std::string>(&parsed))
    return FromText("No: " + *problem + ".");
  const Destination& destination = std::get<Destination>(parsed);
  FileSystem& fs = session_.workspace().fs();
  // A folder that does not exist yet is reported as fine without opening anything, because
  // publishing creates it.
  if (destination.kind == DestinationKind::kFolder &&
      fs.Stat(destination.path).kind == FileKind::kMissing)
    return "The folder does not exist yet: publishing makes it.";
  // The questions line lets the connection, which runs off the window thread, ask the window
  // thread whether to trust a new host key.
  QuestionLine questions(this);
  RemoteAsk ask;
  ask.storedPassword = [this, &password](const Destination& to) {
    // A password supplied by the caller wins; only when it is absent is the keyring read for this
    // destination's item.
    return password ? password : keyring_.Find(KeyringItemFor(to), nullptr);
  };
  ask.trustNewKey = [this, &questions](const std::string& host, const std::string& fingerprint) {
    // The host and fingerprint are copied into the closure that runs on the window thread. A
    // question left unanswered counts as refusing the key.
    return questions.Ask<bool>([this, host, fingerprint] { return AskTrustKey(host, fingerprint); })
        .value_or(false);
  };
  // RunAside returns the closure's QString, so the locals captured by reference here are still
  // alive while it runs.
  return RunAside(questions, [&] {
    std::string why;
    const std::unique_ptr<Remote> remote = OpenRemote(fs, destination, ask, &why);
    if (!remote) return FromText("No: " + why + ".");
    std::vector<RemoteFile> files;
    RemoteError error;
    if (!remote->List(&files, &error)) return FromText("No: " + RemoteErrorText(error) + ".");
    // 0 files gives "Connected: 0 files are there." and 1 file gives "Connected: 1 file is there."
    return FromText("Connected: " + std::to_string(files.size()) +
                    (files.size() == 1 ? " file is there." : " files are there."));
  });
}

// Returns false when the dialog is cancelled or the address does not parse; in both cases the
// settings are left unchanged. The stored address is shown split into address and user fields,
// then joined back before it is parsed.
bool MainWindow::AskPublishDestination() {
  const AddressAndUser shown = SplitUser(FromText(session_.settings().publishTo));
  DestinationRequest request;
  request.address = shown.address;
  request.user = shown.user;
  request.test = [this](const DestinationAnswer& fields) { return TestDestination(fields); };
  std::optional<DestinationAnswer> answer = window_system_.AskPublishDestination(this, request);
  if (!answer) return false;
  std::string password = TakePassword(answer->password);
  const std::string text = ToText(JoinUser(answer->address, answer->user));
  const auto parsed = ParseDestination(text);
  // The password is wiped before the error is shown, so it is not held while the message waits.
  if (const std::string* problem = std::get_if<std::string>(&parsed)) {
    WipePassword(password);
    Tell(FromText("The site cannot be published to \"" + text + "\": " + *problem + "."),
         "Publish To", MessageIcon::kExclamation);
    return false;
  }
  session_.SetPublishTo(text);  // a password kept for another destination is forgotten
  const Destination& destination = std::get<Destination>(parsed);
  // A password is kept only for a non-folder destination and only when one was typed. An empty
  // field keeps nothing.
  if (!password.empty() && destination.kind != DestinationKind::kFolder)
    KeepPublishPassword(destination, text, password, answer->rememberPassword);
  WipePassword(password);
  return true;
}

void MainWindow::KeepPublishPassword(const Destination& destination, const std::string& address,
                                     const std::string& password, bool remember) {
  // When the keyring stores the password, the in-memory copy is dropped so the two cannot
  // disagree. When the keyring fails, the user is told and the password falls through to in-memory
  // keeping for this address.
  if (remember) {
    std::string why;
    if (keyring_.Store(KeyringItemFor(destination), KeyringLabel(destination), password, &why)) {
      kept_password_.Forget();  // the keyring's is the one from now on
      return;
    }
    Tell(FromText("The password could not be kept in the keyring: " + why +
                  ".\n\nIt is used for this window's publishes to " + address +
                  " until the window closes."),
         "Publish To", MessageIcon::kExclamation);
  }
  kept_password_.Keep(address, password);
}

std::optional<std::string> MainWindow::AskPublishPassword(const std::string& destination) {
  std::optional<QString> typed =
      window_system_.AskPassword(this, "Publish", FromText("Password for " + destination + ":"));
  // A cancelled password dialog yields nullopt rather than an empty string.
  if (!typed) return std::nullopt;
  return TakePassword(*typed);
}

bool MainWindow::AskTrustKey(const std::string& host, const std::string& fingerprint) {
  return window_system_.ShowMessage(this, TrustKeyQuestion(host, fingerprint)) ==
         MessageButton::kYes;
}

void MainWindow::StartPublish(bool dry_run, int max_deletes) {
  // Only one run or publish at a time. Without a destination the dialog is asked first, and
  // cancelling it starts nothing.
  if (run_ || publish_) return;
  if (session_.settings().publishTo.empty() && !AskPublishDestination()) return;
  SetRunning(true);
  PublishLogin login;
  // The in-memory password is looked up by the stored destination text, the same key
  // KeepPublishPassword used.
  login.keptPassword = kept_password_.For(session_.settings().publishTo);
  login.keyring = &keyring_;
  login.window = this;
  login.askPassword = [this](const std::string& destination) {
    return AskPublishPassword(destination);
  };
  login.askTrust = [this](const std::string& host, const std::string& fingerprint) {
    return AskTrustKey(host, fingerprint);
  };
  publish_ = std::make_unique<BackgroundPublish>(
      session_.workspace(), session_.settings(),
      session_.chosenTemplateName(TemplateKind::kArticle),
      session_.chosenTemplateName(TemplateKind::kIndex), dry_run, max_deletes, std::move(login),
      [this] {
        // The end is posted as a queued call, so FinishPublish runs on the window thread rather
        // than on the publish thread.
        QMetaObject::invokeMethod(this, [this] { FinishPublish(); }, Qt::QueuedConnection);
      });
}

void MainWindow::ShowPublishProgress() {
  const std::optional<PublishProgress> progress = publish_->progress();
  if (!progress) return;
  // The bar follows the bytes, so a large file moves it too.
  const int share =
      progress->bytes == 0 ? 1000 : static_cast<int>(progress->bytesDone * 1000 / progress->bytes);
  run_progress_->setMaximum(1000);
  run_progress_->setValue(share);
  // As much of the words as the bar has room for; all of them in its tip.
  const QStringList texts = PublishProgressTexts(*progress);
  // The texts are tried in order and the first that fits within the bar's width less 4 pixels is
  // shown. If none fits, the last one is used.
  const int room = run_progress_->contentsRect().width() - 4;
  QString shown = texts.back();
  for (const QString& text : texts) {
    if (run_progress_->fontMetrics().horizontalAdvance(text) <= room) {
      shown = text;
      break;
    }
  }
  run_progress_->setFormat(shown);
  run_progress_->setToolTip(texts.front());
}

void MainWindow::FinishPublish() {
  // StopRun resets publish_ on a close, so a queued finish arriving afterwards does nothing.
  if (!publish_) return;  // stopped by a close
  publish_->Wait();
  // publish_ is moved out before anything else, because StartPublish refuses to start while it is
  // set and the deletion question below may restart it.
  const std::unique_ptr<BackgroundPublish> done = std::move(publish_);
  SetRunning(false);
  UpdateViewSite();
  ReportToLivePreview(done->run());
  // The checks run in order: a run that did not complete, a refused password, no publish outcome,
  // too many deletions, and finally the outcome itself.
  if (!done->run().completed()) {
    window_system_.ShowMessage(this, RunMessage(done->run()));
    return;
  }
  if (done->passwordRefused()) {
    Tell(FromText("Publish cancelled: no password was given for " + done->destination() + "."),
         "Publish", MessageIcon::kExclamation);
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
    // Only a dry run lists its files, each on its own "upload" or "remove" line in the details.
    for (const std::string& name : outcome.toUpload) told.details += FromText("upload " + name) + "\n";
    for (const std::string& name : outcome.toRemove) told.details += FromText("remove " + name) + "\n";
  }
  if (outcome.renameOverRefused)
    told.details += "The server does not rename over a file, so each changed file's old copy "
                    "was removed just before its new one took its place.\n";
  window_system_.ShowMessage(this, told);
}

}  // namespace bm
