// A publish from the window on its own thread: the site built, then its
// destination made equal to it, watched (files sent of files to send) and
// cancelled from the window's thread.
#ifndef BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_
#define BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "generator/generator.h"
#include "publish/publisher.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

class BackgroundPublish {
 public:
  /// Starts building and then publishing (or, with `dry_run`, looking at
  /// what would change) with at most `max_deletes` removals; `finished`
  /// is called on the publish's thread as it ends.
  BackgroundPublish(const Workspace& workspace, ProjectSettings settings,
                    std::optional<std::string> article_template,
                    std::optional<std::string> index_template, bool dry_run, int max_deletes,
                    std::function<void()> finished);
  /// Cancels and waits.
  ~BackgroundPublish();
  BackgroundPublish(const BackgroundPublish&) = delete;
  BackgroundPublish& operator=(const BackgroundPublish&) = delete;

  void Cancel() { cancel_ = true; }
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

  /// Files sent so far, and files to send (0 until known).
  int filesDone() const { return files_done_; }
  int files() const { return files_; }

 private:
  void Work(const Workspace& workspace, const ProjectSettings& settings,
            const std::optional<std::string>& article_template,
            const std::optional<std::string>& index_template);

  const bool dry_run_;
  const int max_deletes_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> files_done_{0};
  std::atomic<int> files_{0};
  RunOutcome run_;
  std::optional<PublishOutcome> publish_;
  std::string destination_;
  std::string problem_;
  std::thread thread_;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_BACKGROUND_PUBLISH_H_
