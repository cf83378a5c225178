/*
 * Runs the live preview for a project session. Take copies settings, templates and places under a
 * mutex, and the preview's thread builds from that copy through Rebuild, recording each result
 * with Remember. StartOn is the only place a LivePreview is created, and Start, Restart and
 * SetPort all reach it. It first stops any running preview, builds once when the output folder is
 * missing, and records the places served. HoldPort may open the listening socket ahead of Start,
 * which hands it to StartOn. A restart reuses the last served port and shows the last build only
 * when that build was made for the places now served.
 */
#include "project/live_preview_control.h"

#include <unistd.h>

#include <utility>

#include "live_preview/loopback_listener.h"
#include "workspace/file_system.h"

namespace bm {

LivePreviewControl::LivePreviewControl(const Workspace& workspace, LivePreviewRequest request,
                                       Hooks hooks)
    : workspace_(workspace), request_(std::move(request)), hooks_(std::move(hooks)) {}

LivePreviewControl::~LivePreviewControl() { Stop(); }

void LivePreviewControl::Take(const ProjectSession& session) {
  Project project;
  project.settings = session.settings();
  project.article_template = session.chosenTemplateName(TemplateKind::kArticle);
  project.indexTemplate = session.chosenTemplateName(TemplateKind::kIndex);
  // A new project has no file yet, so projectFile stays empty.
  if (!session.isNew()) project.projectFile = session.path();
  project.places = SitePlacesOf(session);
  std::lock_guard lock(mutex_);
  // Only a running preview (served_ set) can owe a restart. While stopped, the new places simply
  // wait for the next Start.
  restart_due_ = served_ && !(*served_ == project.places);
  taken_ = std::move(project);
}

LivePreviewControl::Project LivePreviewControl::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::optional<LivePreviewError> LivePreviewControl::HoldPort() {
  LetGoOfHeldPort();
  // There is nothing to hold when only watching or when a preview already listens. The call above
  // still drops any socket held earlier.
  if (!request_.serve || preview_) return std::nullopt;
  ErrorOr<LoopbackListener> listener = OpenLoopbackListener(
      request_.port.value_or(kDefaultPreviewPort), request_.port ? 1 : kPreviewPortTries);
  if (!listener) return listener.error();
  held_socket_ = listener.value().fd;
  return std::nullopt;
}

void LivePreviewControl::LetGoOfHeldPort() {
  if (held_socket_ >= 0) ::close(held_socket_);
  held_socket_ = -1;
}

std::optional<LivePreviewStartError> LivePreviewControl::Start(
    std::optional<RebuildResult> shown) {
  // held_socket_ is cleared first, so LetGoOfHeldPort never closes a socket that StartOn now owns.
  const int held = std::exchange(held_socket_, -1);
  std::optional<LivePreviewStartError> error;
  if (held >= 0) {
    // The held socket fixes the port, so that port counts as exact.
    error = StartOn(ListeningPort(held), /*exact_port=*/true, held);
  } else {
    error = StartOn(request_.port.value_or(kDefaultPreviewPort), request_.port.has_value());
  }
  if (error) return error;
  if (!shown) {
    preview_->RebuildSoon();  // the first build, on the preview's thread
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  last_ = *shown;
  // served_ was set by the StartOn that just succeeded, so the shown build is tied to the places
  // now served.
  last_places_ = *served_;
  preview_->Report(*shown);
  return std::nullopt;
}

std::optional<LivePreviewStartError> LivePreviewControl::Restart() {
  // reuse_port_ stays 0 until a server has started. Exactness still follows whether the user chose
  // a port.
  const int port = reuse_port_ ? reuse_port_ : request_.port.value_or(kDefaultPreviewPort);
  if (std::optional<LivePreviewStartError> error = StartOn(port, request_.port.has_value()))
    return error;
  ShowLastBuild();
  return std::nullopt;
}

void LivePreviewControl::Stop() {
  LetGoOfHeldPort();
  StopPreview();
}

std::optional<LivePreviewStartError> LivePreviewControl::ProjectChanged(
    const ProjectSession& session) {
  Take(session);
  if (!preview_) return std::nullopt;
  if (restart_due_) return Restart();
  preview_->RebuildSoon();
  return std::nullopt;
}

std::optional<LivePreviewStartError> LivePreviewControl::SetPort(std::optional<int> port) {
  request_.port = port;
  // The port is stored even when nothing restarts, so the next Start uses it.
  if (!preview_ || !request_.serve || !port || *port == this->port()) return std::nullopt;
  if (std::optional<LivePreviewStartError> error = StartOn(*port, /*exact_port=*/true))
    return error;
  ShowLastBuild();
  return std::nullopt;
}

void LivePreviewControl::Report(const RebuildResult& result) {
  // The result is tied to the places taken now, which ShowLastBuild later compares with those
  // served.
  Remember(result, Taken().places);
  if (preview_) preview_->Report(result);
}

int LivePreviewControl::port() const {
  return preview_ && preview_->server() ? preview_->server()->port() : 0;
}

std::string LivePreviewControl::address() const {
  return preview_ ? preview_->address() : std::string();
}

SitePlaces LivePreviewControl::places() const {
  std::lock_guard lock(mutex_);
  return served_.value_or(SitePlaces());
}

std::optional<LivePreviewStartError> LivePreviewControl::StartOn(int port, bool exact_port,
                                                                 int listening_socket) {
  // Stopping first keeps at most one LivePreview alive. Any failure below leaves the control
  // stopped.
  StopPreview();
  // Closed on the ways out before the server takes it over.
  struct Held {
    int fd;
    ~Held() {
      if (fd >= 0) ::close(fd);
    }
  } held{listening_socket};
  Project project = Taken();
  // The site is served from the output folder, so it must be there; when
  // it is not, the run's own checks say why.
  FileSystem& fs = workspace_.fs();
  if (project.places.output.empty() ||
      fs.Stat(project.places.output).kind != FileKind::kDirectory) {
    // A full build creates the output folder. If the build does not complete, its outcome becomes
    // the error.
    SiteBuild check = Build(project);
    if (!check.outcome.completed()) {
      LivePreviewStartError error;
      error.kind = LivePreviewStartError::Kind::kNoOutputFolder;
      error.outputFolder = project.settings.outputFolder;
      error.run = std::move(check.outcome);
      return error;
    }
    // It is there now, and may be spelt otherwise on the disk.
    project.places = SitePlacesOf(workspace_, project.settings, project.projectFile);
    std::lock_guard lock(mutex_);
    taken_.places = project.places;
  }

  LivePreviewOptions options;
  options.serve = request_.serve;
  options.server.folder = project.places.output;
  options.server.pageExtension = project.places.extension;
  options.server.port = port;
  options.server.exactPort = exact_port;
  options.server.listeningSocket = std::exchange(held.fd, -1);
  options.watch.folders = project.places.sources;
  options.watch.folderTrees = project.places.sourceTrees;
  // Ignoring the output folder keeps the build's own writes from counting as source changes.
  options.watch.ignored = {project.places.output};
  {
    std::lock_guard lock(mutex_);
    // Set before starting, so Start and ShowLastBuild can read it. It is undone below if the start
    // fails.
    served_ = project.places;
    restart_due_ = false;
  }
  ErrorOr<std::unique_ptr<LivePreview>> started =
      LivePreview::Start(std::move(options), [this] { return Rebuild(); }, hooks_.notice);
  if (!started) {
    std::lock_guard lock(mutex_);
    served_.reset();
    LivePreviewStartError error;
    error.preview = started.error();
    return error;
  }
  preview_ = std::move(started).value();
  // Recorded for Restart. It keeps its old value when the new preview has no server.
  if (preview_->server()) reuse_port_ = preview_->server()->port();
  return std::nullopt;
}

void LivePreviewControl::StopPreview() {
  if (!preview_) return;
  // control.cancel points at this flag, so a build running in Build sees it set while the preview
  // is torn down.
  stopping_ = true;
  preview_.reset();
  stopping_ = false;
  std::lock_guard lock(mutex_);
  served_.reset();
  restart_due_ = false;
}

void LivePreviewControl::ShowLastBuild() {
  std::lock_guard lock(mutex_);
  // When there is no remembered build, or it was made for other places, a fresh build is asked for
  // instead.
  if (last_ && last_places_ == *served_)
    preview_->Report(*last_);
  else
    preview_->RebuildSoon();
}

SiteBuild LivePreviewControl::Build(const Project& project) {
  ProjectSettings settings = project.settings;
  // The keepStale request can only turn the setting on, never off.
  if (request_.keepStale) settings.keepStalePages = true;
  RunControl control;
  control.cancel = &stopping_;
  if (hooks_.clock) control.now = hooks_.clock();
  // Incremental, as every run is: a save costs the pages it changed.
  return BuildSite(workspace_, settings, project.article_template, project.indexTemplate,
                   control);
}

RebuildResult LivePreviewControl::Rebuild() {
  if (hooks_.before_build) {
    if (std::optional<std::string> problem = hooks_.before_build()) {
      // The hook's message becomes a failed result, and no build runs.
      const RebuildResult result{false, std::move(*problem), {}};
      Remember(result, Taken().places);
      return result;
    }
  }
  const Project project = Taken();
  const SiteBuild build = Build(project);
  if (hooks_.built) hooks_.built(build);
  const RebuildResult result = RebuildResultOf(build.outcome, build.error);
  // The places copied at the build's start are used, not any taken since, so ShowLastBuild can
  // tell when a result no longer fits.
  Remember(result, project.places);
  return result;
}

void LivePreviewControl::Remember(const RebuildResult& result, const SitePlaces& places) {
  std::lock_guard lock(mutex_);
  last_ = result;
  last_places_ = places;
}

}  // namespace bm
