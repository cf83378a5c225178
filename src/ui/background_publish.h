// A publish from the window on its own thread: the site built, then its
// destination made equal to it, watched (files and bytes sent of those to
// send) and cancelled from the window's thread. What the server needs of
// the user on the way (a password, trust in a new key) is asked on the
// window's thread while the publish waits.
#ifndef BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_
#define BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "generator/generator.h"
#include "publish/open_remote.h"
#include "publish/publisher.h"
#include "ui/window_questions.h"
#include "workspace/keyring.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

class QObject;

namespace bm {

/// How a publish from the window logs in.
struct PublishLogin {
  /// The password the window keeps in memory for the destination, tried
  /// first; the publish wipes its copy.
  std::optional<std::string> keptPassword;
  /// The desktop's keyring, read on the publish's thread; none: not read.
  Keyring* keyring = nullptr;
  /// The window the questions below are asked on; it outlives the publish.
  QObject* window = nullptr;
  /// On the window's thread: the password for the destination (as
  /// DestinationText gives it), or nothing when the user cancels.
  std::function<std::optional<std::string>(const std::string& destination)> askPassword;
  /// On the window's thread: whether to trust the server `host` whose key
  /// (`fingerprint`) no known hosts file has.
  std::function<bool(const std::string& host, const std::string& fingerprint)> askTrust;
};

class BackgroundPublish {
 public:
  /// Starts building and then publishing (or, with `dry_run`, looking at
  /// what would change) with at most `max_deletes` removals; `finished`
  /// is called on the publish's thread as it ends.
  BackgroundPublish(const Workspace& workspace, ProjectSettings settings,
                    std::optional<std::string> article_template,
                    std::optional<std::string> index_template, bool dry_run, int max_deletes,
                    PublishLogin login, std::function<void()> finished);
  /// Cancels and waits.
  ~BackgroundPublish();
  BackgroundPublish(const BackgroundPublish&) = delete;
  BackgroundPublish& operator=(const BackgroundPublish&) = delete;

  /// Stops the publish after the file in progress; a question it waits
  /// for is answered with nothing at once.
  void Cancel();
  void Wait();

  /// Once it has ended: the build's outcome; the publish's, when the build
  /// completed and the destination could be reached; the destination as
  /// the user reads it; why it could not be used, when it could not.
  const RunOutcome& run() const { return run_; }
  const std::optional<PublishOutcome>& publish() const { return publish_; }
  const std::string& destination() const { return destination_; }
  const std::string& problem() const { return problem_; }
  bool dryRun() const { return dry_run_; }
  int maxDeletes() const { return max_deletes_; }
  /// The user cancelled the question for a password.
  bool passwordRefused() const { return password_refused_; }

  /// How far it is; nothing until the files to send are known.
  std::optional<PublishProgress> progress() const;

 private:
  void Work(const Workspace& workspace, const ProjectSettings& settings,
            const std::optional<std::string>& article_template,
            const std::optional<std::string>& index_template);
  /// What the destination's Remote may ask on the way.
  RemoteAsk Ask();

  const bool dry_run_;
  const int max_deletes_;
  PublishLogin login_;
  QuestionLine questions_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> password_refused_{false};
  std::atomic<bool> sending_{false};
  std::atomic<int> files_done_{0};
  std::atomic<int> files_{0};
  std::atomic<std::uint64_t> bytes_done_{0};
  std::atomic<std::uint64_t> bytes_{0};
  RunOutcome run_;
  std::optional<PublishOutcome> publish_;
  std::string destination_;
  std::string problem_;
  std::thread thread_;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_
