#include "cli/serve.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "live_preview/live_preview.h"
#include "project/site_build.h"
#include "report/run_report.h"

namespace bm {
namespace {

constexpr int kStopped = 0;
constexpr int kCannotStart = 1;
constexpr int kPortTaken = 2;

// What a rebuild needs to know to see that the project file changed.
struct FileStamp {
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.Stat(path);
  return {info.inode, info.size, info.mtimeNs};
}

class CommandPreview {
 public:
  CommandPreview(const Workspace& workspace, ProjectSession& session, const ServeRequest& request,
                 const RunOutcome& first_build, const char* program)
      : workspace_(workspace),
        session_(session),
        request_(request),
        program_(program),
        project_stamp_(StampOf(workspace.fs(), request.project)),
        places_(SitePlacesOf(session)),
        last_{false, first_build.completed() ? std::string() : OutcomeText(first_build)} {}

  // Starts the preview on the places of the project as it stands; false
  // (having said why) when it could not start.
  bool Start(int* status) {
    LivePreviewOptions options;
    options.serve = request_.serve;
    options.server.folder = places_.output;
    options.server.page_extension = places_.extension;
    options.server.port = port_ ? port_ : request_.port.value_or(kDefaultPreviewPort);
    options.server.exact_port = request_.port.has_value();
    options.watch.folders = places_.sources;
    options.watch.ignored = {places_.output};
    std::string error;
    if (places_.output.empty() || workspace_.fs().Stat(places_.output).kind != FileKind::kDirectory)
      error = "the output folder \"" + session_.settings().outputFolder + "\" does not exist";
    else
      preview_ = LivePreview::Start(
          std::move(options), [this] { return Rebuild(); },
          [this](const std::string& message) { Say(stderr, message); }, &error);
    if (!preview_) {
      Say(stderr, error);
      *status = request_.port && error.find("already in use") != std::string::npos ? kPortTaken
                                                                                   : kCannotStart;
      return false;
    }
    if (request_.serve) {
      if (port_ == 0) port_ = preview_->server()->port();
      Say(stdout, "serving the site at " + preview_->address() + " (Ctrl+C stops)");
    } else {
      Say(stdout, "watching for changes (Ctrl+C stops)");
    }
    std::lock_guard lock(mutex_);
    preview_->Report(last_);
    return true;
  }

  // Stops the preview after a rebuild in progress, which is cancelled.
  void Stop() {
    stopping_ = true;
    preview_.reset();
    stopping_ = false;
  }

  // A project file read again moved the folders: the preview is to start
  // again on the new ones.
  bool MustRestart() { return restart_.exchange(false); }

 private:
  // On the preview's thread.
  RebuildResult Rebuild() {
    FileSystem& fs = workspace_.fs();
    const FileStamp stamp = StampOf(fs, request_.project);
    if (!(stamp == project_stamp_)) {
      project_stamp_ = stamp;
      if (const std::optional<ProjectFileError> bad = session_.Open(request_.project)) {
        const std::string problem =
            request_.project + ": " +
            (bad->line == kProjectFileUnreadable ? "cannot be read: " + bad->reason
                                                 : "line " + std::to_string(bad->line) + ": " +
                                                       bad->reason);
        Say(stderr, problem);
        return Remember({false, problem});
      }
      if (!(SitePlacesOf(session_) == places_)) {
        places_ = SitePlacesOf(session_);
        restart_ = true;
      }
    }
    RunControl control;
    control.cancel = &stopping_;
    ProjectSettings settings = session_.settings();
    if (request_.keep_stale) settings.keepStalePages = true;
    // Incremental, as every run is (`--full` is for the first build only):
    // a save costs the pages it changed.
    const SiteBuild build = BuildSite(workspace_, settings,
                                      session_.chosenTemplateName(TemplateKind::kArticle),
                                      session_.chosenTemplateName(TemplateKind::kIndex), control);
    for (const RunNote& note : build.outcome.notes) Say(stderr, note.path + ": " + NoteText(note));
    const std::string message = OutcomeText(build.outcome);
    if (build.outcome.completed())
      Say(stdout, (build.changed ? "rebuilt: " : "rebuilt, no page changed: ") + message);
    else
      Say(stderr, message);
    return Remember({build.changed, build.error});
  }

  RebuildResult Remember(RebuildResult result) {
    std::lock_guard lock(mutex_);
    last_ = result;
    return result;
  }

  void Say(std::FILE* stream, const std::string& text) {
    const std::string line = std::string(program_) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
  }

  const Workspace& workspace_;
  ProjectSession& session_;  // on the preview's thread while it runs
  const ServeRequest& request_;
  const char* program_;
  FileStamp project_stamp_;
  SitePlaces places_;
  int port_ = 0;  // kept over a restart, so open pages find the site again
  RebuildResult last_;  // the last build's, told to a preview started again
  std::atomic<bool> stopping_{false};
  std::atomic<bool> restart_{false};
  std::mutex mutex_;
  std::unique_ptr<LivePreview> preview_;
};

}  // namespace

int ServeProject(const Workspace& workspace, ProjectSession& session, const ServeRequest& request,
                 const RunOutcome& first_build, const char* program) {
  // Ctrl+C (and SIGTERM) are taken here, by waiting for them, not by a
  // handler: the preview's threads, started with them blocked, never see them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  CommandPreview preview(workspace, session, request, first_build, program);
  int status = kStopped;
  if (!preview.Start(&status)) return status;
  const timespec tick = {0, 200 * 1000 * 1000};
  for (;;) {
    const int signal = sigtimedwait(&stop_signals, nullptr, &tick);
    if (signal == SIGINT || signal == SIGTERM) break;
    if (signal < 0 && errno != EAGAIN && errno != EINTR) break;
    if (preview.MustRestart()) {
      preview.Stop();
      if (!preview.Start(&status)) return status;
    }
  }
  preview.Stop();
  return kStopped;
}

}  // namespace bm
