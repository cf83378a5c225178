// The generation run: one page per article of the input folder through the
// article template, then the index page through the index template.
#ifndef BRINDLEMARK_GENERATOR_GENERATOR_H_
#define BRINDLEMARK_GENERATOR_GENERATOR_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/run_outcome.h"
#include "workspace/file_system.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// Watches a run. Calls come from the run's own threads, one at a time.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// The articles are listed: `articles` files will be dealt with.
  virtual void RunStarted(int articles) = 0;
  /// `done` of the `articles` files are dealt with (a page written, or the
  /// file passed over).
  virtual void ArticleDone(int done, int articles) = 0;
  /// The site's other files are about to be copied: `bytes` in all.
  virtual void CopyStarted(std::uint64_t /*bytes*/) {}
  /// `done` of those bytes are copied; from any of the run's threads.
  virtual void BytesCopied(std::uint64_t /*done*/, std::uint64_t /*bytes*/) {}
};

/// A run given no clock holds no article back for its date.
inline constexpr std::chrono::sys_seconds kNoClock = std::chrono::sys_seconds::max();

/// How a run is watched, stopped and spread over threads.
struct RunControl {
  RunObserver* observer = nullptr;
  /// When it turns true (from any thread) the run stops after the page in
  /// progress and writes no index page.
  const std::atomic<bool>* cancel = nullptr;
  /// Threads to work on, the calling one included; 0 chooses by the machine.
  /// The output is the same for every number.
  int threads = 0;
  /// Builds everything, as if no run had come before: the build record is
  /// not trusted (a new one is still kept).
  bool full = false;
  /// The moment the run takes as now: an article dated after it is held
  /// back (unless the project publishes future posts). The caller reads
  /// the clock; nothing in a run does.
  std::chrono::sys_seconds now = kNoClock;
};

/// Runs the whole generation for `settings` in `workspace`. The template
/// names are the file names (without folder) of the selected templates, or
/// nothing when none is selected. Nothing is written when a check fails.
/// A page or index page whose bytes do not change is not written; one that
/// changes is replaced whole (ReplaceFile, ReplacePolicy::kSitePage).
RunOutcome CreateArticlesAndIndex(const Workspace& workspace, const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate,
                                  const RunControl& control = {});

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_GENERATOR_H_
