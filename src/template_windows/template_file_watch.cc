/*
 * Remembers a template file's last readable bytes and rates each later read against them, so each
 * outside change is reported once.
 */
#include "template_windows/template_file_watch.h"

#include <utility>

namespace bm {

void TemplateFileWatch::Note(std::optional<std::string> bytes) {
  noted_any_ = true;
  if (bytes) noted_ = std::move(bytes);
}

DiskChange TemplateFileWatch::Check(std::optional<std::string> bytes, bool editor_changed) {
  // A nullopt noted_ differs from any bytes.
  const bool changed = noted_any_ && bytes && bytes != noted_;
  Note(std::move(bytes));
  if (!changed) return DiskChange::kNone;
  return editor_changed ? DiskChange::kAsk : DiskChange::kReload;
}

}  // namespace bm
