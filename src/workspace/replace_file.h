// Writing whole files: the one way the program replaces a file (pages, the
// index page, project files, templates) and the one way it writes a new one.
//
// A replaced file is never seen half-written: the new bytes go to a
// temporary file in the same folder, which is renamed over the old entry
// once complete, so a reader (a web server, an upload, the program itself)
// sees the old file or the new one, and a failure leaves the old one whole.
#ifndef BRINDLEMARK_WORKSPACE_REPLACE_FILE_H_
#define BRINDLEMARK_WORKSPACE_REPLACE_FILE_H_

#include <span>
#include <string>
#include <string_view>

#include "workspace/file_system.h"

namespace bm {

enum class FileWrite {
  kUnchanged,     // the file held these bytes already; nothing was written
  kCreated,       // nothing was there; the file was written directly
  kReplaced,      // through a temporary file renamed over the old entry
  kReplacedLink,  // as kReplaced, where a symbolic link stood (its target untouched)
};

/// What a caller needs of a replace.
struct ReplacePolicy {
  /// Leave a file that holds exactly the new bytes alone, its modification
  /// time too. The old file is compared a part at a time, never read whole.
  bool keepUnchanged = false;
  /// A symbolic link keeps pointing at its file, which is replaced; when
  /// false, the link itself is replaced and its target never written.
  bool followLinks = false;
  /// Flush the new file before it takes the old one's place and the folder
  /// after the rename: a true answer means the file is on the disk.
  bool durable = false;
};

/// The pages of a site, which others may be reading or copying at any
/// moment: unchanged ones are not touched, links are never written through.
inline constexpr ReplacePolicy kSitePage{.keepUnchanged = true};
/// What the user saves (a project, a template): on the disk once saved,
/// and saved where a link leads.
inline constexpr ReplacePolicy kSavedDocument{.followLinks = true, .durable = true};

/// Puts the pieces, one after another, into the file `path` (the exact
/// name; its folder must exist):
/// - where nothing is, the file is created directly (WriteNewFile);
/// - a folder fails ("Is a directory"), and so does a file the user may
///   not write ("Permission denied"), as writing it in place would;
/// - anything else is written to a temporary file beside it, which keeps
///   the old file's permission bits, owner and group, and is renamed over it.
/// On failure (false, *err naming `path`) the old entry is as it was and no
/// temporary file is left, except that a durable replace whose folder could
/// not be flushed fails with the new file already in place. With
/// `may_exist` false (the caller saw nothing at `path` a moment ago) the
/// file is created without looking first; should something be there after
/// all, it is dealt with as above.
bool ReplaceFile(FileSystem& fs, const std::string& path,
                 std::span<const std::string_view> pieces, const ReplacePolicy& policy,
                 FileWrite* done, FileError* err, bool may_exist = true);

/// Creates the new file `path` holding the pieces; fails (kExists) when
/// anything is there. When `durable`, the file and then its folder are
/// flushed; a file that cannot be flushed is removed again.
bool WriteNewFile(FileSystem& fs, const std::string& path,
                  std::span<const std::string_view> pieces, bool durable, FileError* err);

/// True when `name` is the name of one of ReplaceFile's temporary files.
bool IsTemporaryFileName(std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_REPLACE_FILE_H_
