/*
 * Runs CreateArticlesAndIndex on a thread started by the constructor, which reports progress
 * through this object as its RunObserver and checks cancel_ to stop early. The destructor cancels
 * and joins, so the thread ends before the members it writes are destroyed.
 */
#include "ui/background_run.h"
#include "workspace/clock.h"

#include <utility>

namespace bm {

BackgroundRun::BackgroundRun(const Workspace& workspace, ProjectSettings settings,
                             std::optional<std::string> article_template,
                             std::optional<std::string> index_template,
                             std::function<void()> finished, bool full)
    : thread_([this, workspace, full, settings = std::move(settings),
               article_template = std::move(article_template),
               index_template = std::move(index_template), finished = std::move(finished)] {
        RunControl control;
        control.observer = this;
        control.cancel = &cancel_;
        control.full = full;
        control.now = SystemNow();
        outcome_ = CreateArticlesAndIndex(workspace, settings, article_template, index_template,
                                          control);
        // finished runs on the run's thread, after outcome_ has been set.
        if (finished) finished();
      }) {}

BackgroundRun::~BackgroundRun() {
  Cancel();
  Wait();
}

void BackgroundRun::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace bm
