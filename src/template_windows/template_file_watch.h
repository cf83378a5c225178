// Noticing that a template file changed on disk while its editor was open.
//
// The editor notes the file's bytes whenever its window is left and checks
// them when the window is activated again. Its own saves happen while its
// window is active, before the next note, so a difference found on return
// was made by another program (or another editor window).
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FILE_WATCH_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FILE_WATCH_H_

#include <optional>
#include <string>

namespace bm {

enum class DiskChange {
  kNone,    // the file is as noted, is missing or cannot be read, or was never noted
  kReload,  // it changed and the editor holds no changes: take the file's text
  kAsk,     // it changed and the editor holds changes too: the user chooses
};

class TemplateFileWatch {
 public:
  /// Notes the file as it is now: its bytes, or nothing when it is missing
  /// or cannot be read. A missing file keeps the bytes noted before it went.
  void Note(std::optional<std::string> bytes);

  /// What the editor does about a file that now holds `bytes` (nothing when
  /// missing or unreadable), with or without unsaved changes of its own.
  /// Notes `bytes`, so the same change is reported once. A file that went
  /// missing is no change (the editor keeps its text and a save writes it
  /// again); one that comes back is compared with what it held before.
  DiskChange Check(std::optional<std::string> bytes, bool editor_changed);

 private:
  bool noted_any_ = false;
  std::optional<std::string> noted_;
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FILE_WATCH_H_
