// The command's publish (`--publish`): once the site is built, the
// project's destination is made equal to its output folder.
#ifndef BRINDLEMARK_CLI_PUBLISH_H_
#define BRINDLEMARK_CLI_PUBLISH_H_

#include <atomic>
#include <string>

#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

struct PublishRequest {
  bool dryRun = false;      // `--dry-run`
  int maxDeletes = 256;     // `--max-deletes N`
  bool progress = false;    // a progress line on standard error
  /// Set by Ctrl+C: the publish stops after the file in progress.
  const std::atomic<bool>* interrupted = nullptr;
};

/// Publishes the built site of `settings` to its PublishTo destination.
/// Messages go to stdout and stderr, each starting with `program` and
/// ": ". Returns the exit status: 0 when published (or, in a dry run,
/// listed), 1 with a message, 130 when Ctrl+C stopped it.
int PublishSite(const Workspace& workspace, const ProjectSettings& settings,
                const PublishRequest& request, const char* program);

}  // namespace bm

#endif  // BRINDLEMARK_CLI_PUBLISH_H_
