/*
 * Runs an optional preview server and a folder watcher, and turns each rebuild's outcome into what
 * the open pages do. The watcher calls RebuildNow, which runs the caller's Rebuild, turns any
 * exception into error text and passes the result to Report. Report then shows the error page,
 * reloads, or refreshes in place, as PageUpdateFor decides.
 */
#include "live_preview/live_preview.h"

#include <exception>
#include <utility>

namespace bm {

ErrorOr<std::unique_ptr<LivePreview>> LivePreview::Start(LivePreviewOptions options,
                                                         Rebuild rebuild, Notice notice) {
  std::unique_ptr<LivePreview> preview(new LivePreview());
  preview->rebuild_ = std::move(rebuild);
  // The server is set before the watcher starts, so a rebuild the watcher runs at once already
  // finds it to report to.
  if (options.serve) {
    ErrorOr<std::unique_ptr<PreviewServer>> server = PreviewServer::Start(options.server);
    if (!server) return server.error();
    preview->server_ = std::move(server).value();
  }
  LivePreview* raw = preview.get();
  ErrorOr<std::unique_ptr<FolderWatcher>> watcher = FolderWatcher::Start(
      std::move(options.watch), [raw] { raw->RebuildNow(); }, std::move(notice));
  if (!watcher) return watcher.error();
  preview->watcher_ = std::move(watcher).value();
  return preview;
}

LivePreview::~LivePreview() {
  // The watcher goes first because its callback reaches rebuild_ and server_ through this object.
  watcher_.reset();
  server_.reset();
}

void LivePreview::RebuildNow() {
  RebuildResult result;
  try {
    result = rebuild_();
  } catch (const std::exception& e) {
    result.error = e.what();
  } catch (...) {
    result.error = "the build stopped with an unknown error";
  }
  Report(result);
}

void LivePreview::Report(const RebuildResult& result) {
  if (!server_) return;
  if (!result.error.empty()) {
    server_->ShowError(result.error);
    return;
  }
  const PageUpdate update = PageUpdateFor(result);
  switch (update.kind) {
    case PageUpdate::Kind::kReload:
      server_->Reload();
      break;
    case PageUpdate::Kind::kRefresh:
      server_->Refresh(update.styles, update.images);
      break;
    case PageUpdate::Kind::kNone:
      // A good build after a failed one changes nothing when the failure
      // wrote nothing, yet the pages must leave the error.
      if (server_->showing_error()) server_->Reload();
      break;
  }
}

void LivePreview::RebuildSoon() { watcher_->Trigger(); }

std::string LivePreview::address() const { return server_ ? server_->address() : std::string(); }

}  // namespace bm
