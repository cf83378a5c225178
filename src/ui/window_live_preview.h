// The main window's live preview while it is on: the preview itself, and
// the copy of the project its builds take (they run on the preview's
// thread and never touch the session).
#ifndef BRINDLEMARK_UI_WINDOW_LIVE_PREVIEW_H_
#define BRINDLEMARK_UI_WINDOW_LIVE_PREVIEW_H_

#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "live_preview/live_preview.h"
#include "project/project_session.h"
#include "project/site_build.h"

namespace bm {

// The live preview while it is on, with the copy of the project its builds take.
class WindowLivePreview {
 public:
  explicit WindowLivePreview(const Workspace& workspace) : workspace_(workspace) {}
  ~WindowLivePreview() { Stop(); }

  // Takes what the next build needs from `session` (on the window's thread).
  void Take(const ProjectSession& session) {
    std::lock_guard lock(mutex_);
    settings_ = session.settings();
    article_ = session.chosenTemplateName(TemplateKind::kArticle);
    index_ = session.chosenTemplateName(TemplateKind::kIndex);
  }

  // Builds the site from the last copy taken (on any thread).
  SiteBuild Build() {
    ProjectSettings settings;
    std::optional<std::string> article, index;
    {
      std::lock_guard lock(mutex_);
      settings = settings_;
      article = article_;
      index = index_;
    }
    RunControl control;
    control.cancel = &stopping_;
    return BuildSite(workspace_, settings, article, index, control);
  }

  // Stops serving and watching after a build in progress, which is cancelled.
  void Stop() {
    stopping_ = true;
    preview.reset();
    stopping_ = false;
  }

  std::unique_ptr<LivePreview> preview;
  SitePlaces places;
  ProjectSession::ListenerId listener = 0;
  /// The port served on; a preview started again takes it again if it can,
  /// so the open pages find the site where it was.
  int port = kDefaultPreviewPort;
  /// The browser is to be opened on the index page after the next build.
  bool open_browser = false;
  /// Runs once a change of the session is complete.
  QTimer change_timer;

 private:
  Workspace workspace_;
  std::mutex mutex_;
  ProjectSettings settings_;
  std::optional<std::string> article_, index_;
  std::atomic<bool> stopping_{false};
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_WINDOW_LIVE_PREVIEW_H_
