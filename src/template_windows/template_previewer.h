// Template previews made off the window's thread: an index template's
// preview is a whole run over the input folder, which with thousands of
// articles takes long enough to freeze the window.
//
// One worker thread makes one preview at a time. A request made meanwhile
// waits, replacing any other that waits; and a page is handed back only
// when no newer request was made since its own, so what the window shows
// is always the preview of the text as it last asked.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_PREVIEWER_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_PREVIEWER_H_

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "generator/generator.h"
#include "library/template_kind.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

class TemplatePreviewer : public QObject {
  Q_OBJECT
 public:
  struct Request {
    Workspace workspace;
    TemplateKind kind = TemplateKind::kArticle;
    std::string templateBytes;
    ProjectSettings settings;
  };
  /// What PreviewPage gives: the page, or nothing with the run's outcome.
  struct Result {
    std::optional<std::string> page;
    RunOutcome outcome;
  };
  using Done = std::function<void(const Result& result)>;

  /// `done` is called on this object's thread (the window's), from its
  /// event loop, with the result of the newest request.
  explicit TemplatePreviewer(Done done);
  /// Waits for the preview being made; drops it and any waiting request.
  ~TemplatePreviewer() override;
  TemplatePreviewer(const TemplatePreviewer&) = delete;
  TemplatePreviewer& operator=(const TemplatePreviewer&) = delete;

  /// Asks for the preview of `request`; an earlier one not yet handed
  /// back never will be. The request's file system must be safe to read
  /// from another thread.
  void Ask(Request request);
  /// True from Ask until its result is handed back.
  bool pending() const { return delivered_ != asked_; }

 private:
  void Work();
  void Deliver(std::uint64_t id, const Result& result);

  Done done_;
  // On the window's thread.
  std::uint64_t asked_ = 0;      // the newest request's number
  std::uint64_t delivered_ = 0;  // the last one handed back (or dropped for a newer)

  std::mutex mutex_;  // guards waiting_ and stop_
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, Request>> waiting_;
  bool stop_ = false;
  std::thread worker_;  // from the first request on
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_PREVIEWER_H_
