// The command's live preview (`--serve`, `--watch`): after the first build,
// the site is served on 127.0.0.1 (`--serve`) and built again whenever a
// folder it is built from changes, until Ctrl+C.
#ifndef BRINDLEMARK_CLI_SERVE_H_
#define BRINDLEMARK_CLI_SERVE_H_

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "generator/generator.h"
#include "project/project_session.h"
#include "workspace/workspace.h"

namespace bm {

struct ServeRequest {
  /// True: serve and rebuild (`--serve`); false: rebuild only (`--watch`).
  bool serve = true;
  /// The port given with `--port`, which is then used or refused.
  std::optional<int> port;
  /// The project file as given; it is read again when it changes.
  std::string project;
  /// `--keep-stale`: every build keeps the pages of articles that are gone.
  bool keepStale = false;
  /// Set by the command's Ctrl+C handler, which is in place during the first
  /// build; a Ctrl+C that came after the build, before the preview waits for
  /// the signal itself, stops the preview as soon as it starts to wait.
  const std::atomic<bool>* interrupted = nullptr;
};

/// The site built once before the preview starts, as the plain command
/// builds it, saying what it did: its outcome, or nothing when the command
/// is to end with it (Ctrl+C stopped it), with the exit status in *status.
using FirstBuild = std::function<std::optional<RunOutcome>(int* status)>;

/// Runs the live preview of the project `session` has opened: takes the
/// port (`--serve`), builds the site once with `first_build` (a failed
/// build is shown in the browser until the next one), then serves and
/// watches until SIGINT or SIGTERM. Returns the exit status: 0 when stopped,
/// 1 when it could not start (no output folder, no free port), 2 for a port
/// given with `--port` that is taken, which is said before anything is
/// built. Messages go to stdout and stderr, each line starting with
/// `program` and ": ".
int ServeProject(const Workspace& workspace, ProjectSession& session, const ServeRequest& request,
                 const FirstBuild& first_build, const char* program);

}  // namespace bm

#endif  // BRINDLEMARK_CLI_SERVE_H_
