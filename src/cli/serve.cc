#include "cli/serve.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "generator/build_record.h"
#include "live_preview/live_preview_error.h"
#include "project/live_preview_control.h"
#include "project/site_build.h"
#include "report/run_report.h"
#include "workspace/clock.h"

namespace bm {
namespace {

constexpr int kStopped = 0;
constexpr int kCannotStart = 1;
constexpr int kPortTaken = 2;

// Which version of the project file is there: a rebuild reads it again
// when it is another.
FileIdentity ProjectFileIdentity(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.Identify(path);
  return {info.size, info.mtimeNs, info.inode};
}

// The command's side of the live preview: what it prints, and the project
// file it follows.
class CommandPreview {
 public:
  CommandPreview(const Workspace& workspace, ProjectSession& session, const ServeRequest& request,
                 const char* program)
      : session_(session),
        request_(request),
        program_(program),
        project_identity_(ProjectFileIdentity(workspace.fs(), request.project)),
        control_(workspace,
                 {.serve = request.serve, .port = request.port, .keepStale = request.keepStale},
                 {.before_build = [this] { return ReadProjectAgain(); },
                  .built = [this](const SiteBuild& build) { SayBuilt(build); },
                  .notice = [this](const LivePreviewError& problem) {
                    Say(stderr, ErrorText(problem));
                  },
                  .clock = SystemNow}) {
    control_.Take(session_);
  }

  // Takes the port to serve on before the first build; false (having said
  // why, with the exit status in *status) when it cannot be had.
  bool HoldPort(int* status) {
    if (const std::optional<LivePreviewError> error = control_.HoldPort()) {
      LivePreviewStartError refused;
      refused.preview = *error;
      return Started(refused, status);
    }
    return true;
  }

  // Starts the preview on the project as it stands, showing `first_build`;
  // false (having said why, with the exit status in *status) when it could
  // not start.
  bool Start(const RunOutcome& first_build, int* status) {
    // Shown as it is: nothing for the pages to follow yet.
    return Started(control_.Start(RebuildResult{
                       false, first_build.completed() ? std::string() : OutcomeText(first_build),
                       {}}),
                   status);
  }

  // A project file read again moved the folders: the preview starts again
  // on the new ones. False as for Start.
  bool RestartIfDue(int* status) {
    if (!control_.restart_due()) return true;
    return Started(control_.Restart(), status);
  }

  // Stops the preview after a rebuild in progress, which is cancelled.
  void Stop() { control_.Stop(); }

 private:
  bool Started(const std::optional<LivePreviewStartError>& error, int* status) {
    if (error) {
      if (error->kind == LivePreviewStartError::Kind::kNoOutputFolder) {
        Say(stderr, "the output folder \"" + error->outputFolder + "\" does not exist");
        *status = kCannotStart;
      } else {
        Say(stderr, ErrorText(error->preview));
        *status = request_.port && error->preview.kind == LivePreviewError::Kind::kPortInUse
                      ? kPortTaken
                      : kCannotStart;
      }
      return false;
    }
    if (request_.serve)
      Say(stdout, "serving the site at " + control_.address() + " (Ctrl+C stops)");
    else
      Say(stdout, "watching for changes (Ctrl+C stops)");
    return true;
  }

  // On the preview's thread, before each rebuild: the project file read
  // again when it changed. A file that does not fit is said, and stops the
  // build; the project as it was is kept.
  std::optional<std::string> ReadProjectAgain() {
    const FileIdentity identity = ProjectFileIdentity(session_.workspace().fs(), request_.project);
    if (identity == project_identity_) return std::nullopt;
    project_identity_ = identity;
    if (const std::optional<ProjectFileError> bad = session_.Open(request_.project)) {
      const std::string problem =
          request_.project + ": " +
          (bad->line == kProjectFileUnreadable
               ? "cannot be read: " + bad->reason
               : "line " + std::to_string(bad->line) + ": " + bad->reason);
      Say(stderr, problem);
      return problem;
    }
    control_.Take(session_);
    return std::nullopt;
  }

  // On the preview's thread, after each rebuild.
  void SayBuilt(const SiteBuild& build) {
    for (const RunNote& note : build.outcome.notes) Say(stderr, note.path + ": " + NoteText(note));
    const std::string message = OutcomeText(build.outcome);
    if (build.outcome.completed())
      Say(stdout, (build.changed ? "rebuilt: " : "rebuilt, no page changed: ") + message + " " +
                      CountsText(build.outcome));
    else
      Say(stderr, message);
  }

  void Say(std::FILE* stream, const std::string& text) {
    const std::string line = std::string(program_) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
  }

  ProjectSession& session_;  // on the preview's thread while it runs
  const ServeRequest& request_;
  const char* program_;
  FileIdentity project_identity_;  // on the preview's thread while it runs
  LivePreviewControl control_;     // last: its builds use the rest
};

}  // namespace

int ServeProject(const Workspace& workspace, ProjectSession& session, const ServeRequest& request,
                 const FirstBuild& first_build, const char* program) {
  CommandPreview preview(workspace, session, request, program);
  int status = kStopped;
  // A port that cannot be had is said before the build writes anything.
  if (!preview.HoldPort(&status)) return status;
  const std::optional<RunOutcome> built = first_build(&status);
  if (!built) return status;

  // Ctrl+C (and SIGTERM) are taken here, by waiting for them, not by a
  // handler: the preview's threads, started with them blocked, never see them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  if (!preview.Start(*built, &status)) return status;
  const timespec tick = {0, 200 * 1000 * 1000};
  while (!(request.interrupted && *request.interrupted)) {
    const int signal = sigtimedwait(&stop_signals, nullptr, &tick);
    if (signal == SIGINT || signal == SIGTERM) break;
    if (signal < 0 && errno != EAGAIN && errno != EINTR) break;
    if (!preview.RestartIfDue(&status)) return status;
  }
  preview.Stop();
  return kStopped;
}

}  // namespace bm
