// Writing the files of a site that others may be reading or copying at the
// same moment (a web server, an upload): a file is never seen half-written,
// and a file whose bytes do not change is not touched at all, so its
// modification time tells a copy tool it is the same.
#ifndef BRINDLEMARK_WORKSPACE_OUTPUT_FILE_H_
#define BRINDLEMARK_WORKSPACE_OUTPUT_FILE_H_

#include <span>
#include <string>
#include <string_view>

#include "workspace/file_system.h"

namespace bm {

enum class OutputWrite {
  kUnchanged,  // the file held these bytes already; nothing was written
  kCreated,    // nothing was there; the file was written directly
  kReplaced,   // through a temporary file renamed over the old entry
  kReplacedLink,  // as kReplaced, where a symbolic link stood (its target untouched)
};

/// Puts the pieces, one after another, into the file `path` (the exact
/// name; its folder must exist):
/// - a file (not a link) that holds exactly these bytes is left alone;
/// - where nothing is, the file is created directly;
/// - anything else is written to a temporary file in the same folder and
///   renamed over the entry: a link is replaced itself, never written
///   through, and a file keeps its permission bits.
/// On failure (false, *err the system's reason) the old entry is as it was
/// and no temporary file is left. A folder at `path` fails with "Is a
/// directory", a file the user may not write with "Permission denied".
/// With `may_exist` false (the caller saw nothing at `path` a moment ago)
/// the file is created without looking first; should something be there
/// after all, it is dealt with as above.
bool WriteOutputFile(FileSystem& fs, const std::string& path,
                     std::span<const std::string_view> pieces, OutputWrite* done,
                     std::string* err, bool may_exist = true);

/// True when `name` is the name of one of the temporary files that
/// WriteOutputFile makes.
bool IsOutputTempName(std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_OUTPUT_FILE_H_
