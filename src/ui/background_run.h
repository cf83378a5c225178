// A generation run on its own thread, so the window that started it keeps
// repainting: it can be watched (articles done out of articles found) and
// cancelled from the window's thread.
#ifndef BRINDLEMARK_UI_BACKGROUND_RUN_H_
#define BRINDLEMARK_UI_BACKGROUND_RUN_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "generator/generator.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

class BackgroundRun : private RunObserver {
 public:
  /// Starts the run; `finished` is called on the run's thread as it ends.
  /// A `full` run builds every page, trusting no record of the last run.
  BackgroundRun(const Workspace& workspace, ProjectSettings settings,
                std::optional<std::string> article_template,
                std::optional<std::string> index_template, std::function<void()> finished,
                bool full = false);
  /// Cancels the run and waits for it.
  ~BackgroundRun() override;
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  /// Asks the run to stop after the page in progress.
  void Cancel() { cancel_ = true; }
  /// Waits until the run has ended; then outcome() is its result.
  void Wait();
  const RunOutcome& outcome() const { return outcome_; }

  /// Articles dealt with, and articles found (0 until they are listed).
  int done() const { return done_; }
  int total() const { return total_; }
  /// While the site's other files are copied, the share of their bytes
  /// copied so far, in thousandths; -1 before and after.
  int copyShare() const {
    const std::uint64_t total = copy_total_, copied = copy_done_;
    return total == 0 || copied >= total ? -1 : static_cast<int>(copied * 1000 / total);
  }

 private:
  void RunStarted(int articles) override { total_ = articles; }
  void ArticleDone(int done, int) override { done_ = done; }
  void CopyStarted(std::uint64_t bytes) override { copy_total_ = bytes; }
  void BytesCopied(std::uint64_t done, std::uint64_t) override { copy_done_ = done; }

  std::atomic<bool> cancel_{false};
  std::atomic<int> done_{0};
  std::atomic<int> total_{0};
  std::atomic<std::uint64_t> copy_done_{0};
  std::atomic<std::uint64_t> copy_total_{0};
  RunOutcome outcome_;
  std::thread thread_;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_BACKGROUND_RUN_H_
