/*
 * Runs a whole publish on a thread that the constructor starts. Work builds the articles and
 * index, checks the destination, opens the remote with this object's question callbacks, and
 * publishes, leaving run_, problem_, destination_ and publish_ for the window to read. The
 * progress callback fills the counters that progress() reports. cancel_ is shared with both the
 * build and the publish, and Cancel also closes pending questions, so the destructor can cancel,
 * join and then wipe the kept password.
 */
#include "ui/background_publish.h"

#include <memory>
#include <variant>

#include "publish/destination.h"
#include "publish/open_remote.h"
#include "workspace/file_helpers.h"
#include "workspace/clock.h"

namespace bm {

BackgroundPublish::BackgroundPublish(const Workspace& workspace, ProjectSettings settings,
                                     std::optional<std::string> article_template,
                                     std::optional<std::string> index_template, bool dry_run,
                                     int max_deletes, PublishLogin login,
                                     std::function<void()> finished)
    : dry_run_(dry_run),
      max_deletes_(max_deletes),
      login_(std::move(login)),
      questions_(login_.window) {
  // The workspace is captured by reference, so it must outlive the thread, which the destructor
  // joins.
  thread_ = std::thread([this, &workspace, settings = std::move(settings),
                         article = std::move(article_template), index = std::move(index_template),
                         finished = std::move(finished)] {
    Work(workspace, settings, article, index);
    // finished is called on the worker thread, also after Work has returned early.
    finished();
  });
}

BackgroundPublish::~BackgroundPublish() {
  // Cancelling before joining stops the run at its next check and closes any question the thread
  // waits on, so the join does not hang on an unanswered dialog.
  Cancel();
  Wait();
  if (login_.keptPassword) WipePassword(*login_.keptPassword);
}

void BackgroundPublish::Cancel() {
  cancel_ = true;
  questions_.Close();
}

void BackgroundPublish::Wait() {
  if (thread_.joinable()) thread_.join();
}

std::optional<PublishProgress> BackgroundPublish::progress() const {
  if (!sending_) return std::nullopt;
  return PublishProgress{files_done_, files_, bytes_done_, bytes_};
}

RemoteAsk BackgroundPublish::Ask() {
  RemoteAsk ask;
  ask.storedPassword = [this](const Destination& destination) -> std::optional<std::string> {
    // A kept password comes first, then the keyring entry for this destination, otherwise there is
    // none.
    if (login_.keptPassword) return login_.keptPassword;
    if (login_.keyring) return login_.keyring->Find(KeyringItemFor(destination), nullptr);
    return std::nullopt;
  };
  if (login_.askPassword) {
    ask.password = [this](const Destination& destination) -> std::optional<std::string> {
      std::optional<std::optional<std::string>> answer = questions_.Ask<std::optional<std::string>>(
          [ask = login_.askPassword, text = DestinationText(destination)] { return ask(text); });
      if (answer && *answer) {
        std::optional<std::string> password = *answer;
        // The answer is copied out and then wiped, so only the returned copy holds the password.
        WipeAnswer(*answer);
        return password;
      }
      // Cancelled: the publish stops, as with the window's Cancel.
      if (answer) password_refused_ = true;
      cancel_ = true;
      return std::nullopt;
    };
  }
  if (login_.askTrust) {
    ask.trustNewKey = [this](const std::string& host, const std::string& fingerprint) {
      // A closed or unanswered trust question counts as "no", so the new key is not trusted.
      return questions_
          .Ask<bool>([ask = login_.askTrust, host, fingerprint] { return ask(host, fingerprint); })
          .value_or(false);
    };
  }
  return ask;
}

void BackgroundPublish::Work(const Workspace& workspace, const ProjectSettings& settings,
                             const std::optional<std::string>& article_template,
                             const std::optional<std::string>& index_template) {
  RunControl control;
  control.cancel = &cancel_;
  control.now = SystemNow();
  run_ = CreateArticlesAndIndex(workspace, settings, article_template, index_template, control);
  // A build that did not complete, whether cancelled or failed, publishes nothing.
  if (!run_.completed()) return;
  const auto parsed = ParseDestination(settings.publishTo);
  // ParseDestination returns either a message or a Destination, and the message becomes problem_.
  if (const std::string* problem = std::get_if<std::string>(&parsed)) {
    problem_ = *problem;
    return;
  }
  destination_ = DestinationText(std::get<Destination>(parsed));
  const std::string output = ResolvePath(workspace.fs(), settings.outputFolder);
  // DestinationClash returns an empty string when the destination and the output folder do not
  // clash.
  problem_ = DestinationClash(workspace.fs(), std::get<Destination>(parsed), output);
  if (!problem_.empty()) return;
  const std::unique_ptr<Remote> remote =
      OpenRemote(workspace.fs(), std::get<Destination>(parsed), Ask(), &problem_);
  if (!remote) return;
  PublishOptions options;
  options.dryRun = dry_run_;
  options.maxDeletes = max_deletes_;
  options.cancel = &cancel_;
  // The cache is keyed by the destination's text, so each destination keeps its own manifest.
  options.cachePath = ManifestCachePath(workspace.record_folder(), destination_);
  options.progress = [this](const PublishProgress& progress) {
    files_ = progress.files;
    files_done_ = progress.filesDone;
    bytes_ = progress.bytes;
    bytes_done_ = progress.bytesDone;
    // sending_ is set after the counters, so progress() reports nothing until the first callback.
    sending_ = true;
  };
  publish_ = Publish(workspace.fs(), output, IndexPageName(settings.fileExtension), *remote, options);
}

}  // namespace bm
