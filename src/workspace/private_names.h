// Names in a user's folders that belong to the user's tools, never to a
// build: what editors make around a save, and what a site never publishes.
// Inline, so the live preview's watcher shares them without the core.
#ifndef BRINDLEMARK_WORKSPACE_PRIVATE_NAMES_H_
#define BRINDLEMARK_WORKSPACE_PRIVATE_NAMES_H_

#include <string_view>

namespace bm {

/// True for the names editors give their temporary, backup, swap and lock
/// files (`*~`, `.*.swp` and vim's other swap names, `.#*`, `#*#`, `4913`,
/// `*.tmp`, `.goutputstream-*`, `*.kate-swp`), which a save makes and
/// removes around the real file, and for the build's own temporary files.
inline bool IsEditorTemporaryName(std::string_view name) {
  if (name.empty()) return false;
  if (name.back() == '~') return true;                                  // backups
  if (name.starts_with(".#")) return true;                              // Emacs locks
  if (name.size() >= 2 && name.front() == '#' && name.back() == '#') return true;  // autosaves
  if (name == "4913") return true;                                      // vim's probe file
  if (name.ends_with(".tmp") || name.ends_with(".kate-swp")) return true;
  if (name.starts_with(".goutputstream-")) return true;                 // GLib's safe saves
  // vim's swap files: ".name.swp", then ".swo", ".swn" ... and ".swx".
  if (name.front() == '.' && name.size() >= 5) {
    const std::string_view end = name.substr(name.size() - 4);
    if (end.starts_with(".sw") && end[3] >= 'a' && end[3] <= 'z') return true;
  }
  return false;
}

/// True for a file or folder that is the user's own and never belongs to a
/// site: a hidden name (a leading dot: ".git", ".secret"), an editor's
/// temporary file (IsEditorTemporaryName), a project file ("*.bkx", in any
/// letter case, which holds the user's own paths).
inline bool IsPrivateFileName(std::string_view name) {
  if (name.starts_with('.') || IsEditorTemporaryName(name)) return true;
  if (name.size() <= 4) return false;
  const std::string_view end = name.substr(name.size() - 4);
  return end[0] == '.' && (end[1] | 0x20) == 'b' && (end[2] | 0x20) == 'k' &&
         (end[3] | 0x20) == 'x';
}

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PRIVATE_NAMES_H_
