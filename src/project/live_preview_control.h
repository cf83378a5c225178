// The live preview of a project, as the main window and the command both
// run it: the site's output folder served (or only watched, `--watch`), the
// folders it is built from watched, and the site built again on the
// preview's own thread whenever they change.
//
// Builds never touch the session: its owner hands over a copy of what a
// build takes (Take), and a build takes the copy as it stands when it
// starts. When the copy names other places (folders, page extension) than
// those served, the preview is to start again on them, on the port it had,
// so the open pages find the site where it was.
#ifndef BRINDLEMARK_PROJECT_LIVE_PREVIEW_CONTROL_H_
#define BRINDLEMARK_PROJECT_LIVE_PREVIEW_CONTROL_H_

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "generator/generator.h"
#include "live_preview/live_preview.h"
#include "project/project_session.h"
#include "project/site_build.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

struct LivePreviewRequest {
  /// Serve the site; false watches and rebuilds only (`--watch`).
  bool serve = true;
  /// A port the user chose, which is then used or refused. None: the
  /// default port or the next free one, and on a restart the port served.
  std::optional<int> port;
  /// Every build keeps the pages of articles that are gone (`--keep-stale`).
  bool keepStale = false;
};

/// Why the live preview did not start.
struct LivePreviewStartError {
  enum class Kind {
    /// The output folder is not there to be served; `run` is the outcome of
    /// a build that says why in the run's own words.
    kNoOutputFolder,
    /// The server or the watcher would not start: `preview` says why.
    kPreview,
  };

  Kind kind = Kind::kPreview;
  /// kNoOutputFolder: the output folder as the settings name it.
  std::string outputFolder;
  RunOutcome run;
  LivePreviewError preview;
};

class LivePreviewControl {
 public:
  struct Hooks {
    /// Before each build of the preview's own, on its thread. A message
    /// stops that build, which then counts as failed with it (a project
    /// file read again that does not fit).
    std::function<std::optional<std::string>()> before_build;
    /// After each build of the preview's own, on its thread.
    std::function<void(const SiteBuild& build)> built;
    /// A folder is polled instead of watched: during a start or on the
    /// preview's thread.
    LivePreview::Notice notice;
    /// Now, for each build (an article dated later is held back); none:
    /// nothing is held for its date.
    std::function<std::chrono::sys_seconds()> clock;
  };

  /// Nothing runs until Start. Builds run in `workspace`.
  LivePreviewControl(const Workspace& workspace, LivePreviewRequest request, Hooks hooks = {});
  /// Stops, as Stop does.
  ~LivePreviewControl();
  LivePreviewControl(const LivePreviewControl&) = delete;
  LivePreviewControl& operator=(const LivePreviewControl&) = delete;

  /// Copies what builds take from `session` (its settings and chosen
  /// templates) and the places it names. Called on the thread the session
  /// belongs to, which may be the preview's own (in a Hooks call). When the
  /// places differ from those served, a restart is due.
  void Take(const ProjectSession& session);

  /// Takes the port the next Start serves on now, before the caller builds
  /// the site for it, so that a port that is taken is said before anything
  /// is written. Nothing when the port is held (or nothing is served); else
  /// why not (kPortInUse...). Start, Stop and the end of the control let
  /// go of a port held and not served.
  std::optional<LivePreviewError> HoldPort();
  /// Starts on the places last taken, on the port asked for (or the default
  /// one), or the port held. `shown` is the site as the caller has just built it, shown as it
  /// is; without it the preview builds the site first. Nothing when it
  /// runs; else why not, and it is stopped.
  std::optional<LivePreviewStartError> Start(std::optional<RebuildResult> shown = std::nullopt);
  /// Starts again on the places last taken, on the port served if it can
  /// be had. The pages show the last build when it was of these places;
  /// else the site is built again.
  std::optional<LivePreviewStartError> Restart();
  /// Stops serving and watching after a build in progress, which is
  /// cancelled. Nothing happens when it is stopped already.
  void Stop();

  /// The session changed, on the thread it belongs to: takes it, and starts
  /// again on other places, or builds the site soon. Nothing when it runs
  /// on; else why it did not start again, and it is stopped.
  std::optional<LivePreviewStartError> ProjectChanged(const ProjectSession& session);
  /// Asks for `port` (none: any) from now on; when serving on another, it
  /// starts again on that one. As ProjectChanged for the answer.
  std::optional<LivePreviewStartError> SetPort(std::optional<int> port);

  /// A build the caller ran itself (the window's Create): the open pages
  /// reload or show its error as after a build of the preview's own.
  void Report(const RebuildResult& result);

  /// True while it runs, and the places last taken differ from those
  /// served: Restart is due. Safe from any thread.
  bool restart_due() const { return restart_due_; }
  /// True between a Start that succeeded and Stop.
  bool running() const { return preview_ != nullptr; }
  /// The port served on; 0 when not serving.
  int port() const;
  /// The index page's address ("http://127.0.0.1:8642/"); empty when not
  /// serving.
  std::string address() const;
  /// The places served and watched while it runs.
  SitePlaces places() const;

 private:
  // What a build takes, and where it puts the site.
  struct Project {
    ProjectSettings settings;
    std::optional<std::string> article_template, indexTemplate;
    std::optional<std::string> projectFile;  // none for a new project
    SitePlaces places;
  };

  Project Taken() const;
  /// Stops, then serves on `port` (or on `listening_socket`, a socket
  /// listening on it, which it takes over) and watches.
  std::optional<LivePreviewStartError> StartOn(int port, bool exact_port,
                                               int listening_socket = -1);
  void StopPreview();
  void LetGoOfHeldPort();
  /// After a restart: the last build when it was of the places served,
  /// else a build soon.
  void ShowLastBuild();
  SiteBuild Build(const Project& project);
  /// The preview's Rebuild, on its thread.
  RebuildResult Rebuild();
  void Remember(const RebuildResult& result, const SitePlaces& places);

  const Workspace workspace_;
  LivePreviewRequest request_;
  const Hooks hooks_;

  mutable std::mutex mutex_;  // guards what follows, up to the atomics
  Project taken_;
  std::optional<SitePlaces> served_;  // none while stopped
  std::optional<RebuildResult> last_;  // the last build's, told to a preview started again
  SitePlaces last_places_;             // where the last build put the site

  std::atomic<bool> restart_due_{false};
  std::atomic<bool> stopping_{false};  // cancels a build in progress on Stop
  int reuse_port_ = 0;  // the port last served, taken again on a restart
  int held_socket_ = -1;  // listening on the port HoldPort took, until Start serves it
  std::unique_ptr<LivePreview> preview_;
};

}  // namespace bm

#endif  // BRINDLEMARK_PROJECT_LIVE_PREVIEW_CONTROL_H_
