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
enum class ReplacePolicy {
  /// The pages of a site, which others may be reading or copying at any
  /// moment: a file that holds exactly the new bytes is left alone, its
  /// modification time too (it is compared a part at a time, never read
  /// whole), and a symbolic link is replaced itself, its target never
  /// written. Not flushed: a crash right after may lose pages.
  kSitePage,
  /// What the user saves (a project, a template): always written; where a
  /// link leads, the file at its end is replaced and the link kept; the
  /// new file is flushed before it takes the old one's place and the
  /// folder after the rename, so a true answer means it is on the disk.
  kSavedDocument,
};

/// Puts the pieces, one after another, into the file `path` (the exact
/// name; its folder must exist):
/// - where nothing is, the file is created directly (WriteNewFile);
/// - a folder fails ("Is a directory"), and so does a file the user may
///   not write ("Permission denied"), as writing it in place would;
/// - anything else is written to a temporary file beside it, which keeps
///   the old file's permission bits, owner and group, and is renamed over it.
/// On failure (false, *err naming `path`) the old entry is as it was and no
/// temporary file is left, except that a saved document whose folder could
/// not be flushed fails with the new file already in place. With
/// `may_exist` false (the caller saw nothing at `path` a moment ago) the
/// file is created without looking first; should something be there after
/// all, it is dealt with as above. When given, *written is set to the file
/// now at the end of `path` as Identify sees it, without a look of its own.
bool ReplaceFile(FileSystem& fs, const std::string& path,
                 std::span<const std::string_view> pieces, ReplacePolicy policy,
                 FileWrite* done, FileError* err, bool may_exist = true,
                 FileInfo* written = nullptr);

/// ReplaceFile for a file made as it is written (PieceSource), so a file of
/// tens of megabytes is never whole in memory: always written, to a
/// temporary file beside `path` that is then renamed over whatever is
/// there (a link at `path` itself is replaced). Not flushed. On failure
/// (false, *err naming `path`) the old entry is as it was and no temporary
/// file is left.
bool ReplaceFileFrom(FileSystem& fs, const std::string& path, const PieceSource& next,
                     FileError* err);

/// Puts a copy of the file `source` at `path` (its folder must exist),
/// through CreateFileCopy, so a large file is copied a part at a time and
/// shares its blocks with the source where the file system can: created
/// directly when nothing is there (with `may_exist` false, without a look
/// first), otherwise written to a temporary file beside `path` that is
/// renamed over whatever is there (a link at `path` itself is replaced).
/// Always written; not flushed. On failure (false, *err naming the path it
/// is about) the old entry is as it was and no temporary file is left.
/// *written as for ReplaceFile.
bool ReplaceFileWithCopy(FileSystem& fs, const std::string& path, const std::string& source,
                         const CopyProgress& progress, FileWrite* done, FileError* err,
                         bool may_exist = true, FileInfo* written = nullptr);

/// Creates the new file `path` holding the pieces; fails (kExists) when
/// anything is there. When `durable`, the file and then its folder are
/// flushed; a file that cannot be flushed is removed again. *written as
/// for ReplaceFile.
bool WriteNewFile(FileSystem& fs, const std::string& path,
                  std::span<const std::string_view> pieces, bool durable, FileError* err,
                  FileInfo* written = nullptr);

/// True when `name` (a file name, no folder) has exactly the form of
/// ReplaceFile's temporary files: ".brindlemark-", a 64-bit number in
/// decimal without leading zeros, ".tmp". A user's own file that is merely
/// named alike (".brindlemark-notes.tmp") is not one.
bool IsTemporaryFileName(std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_REPLACE_FILE_H_
