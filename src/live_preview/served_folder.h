// Finding the file a request names inside the served folder, on the real
// file system. A name may be a symbolic link, but what it leads to must lie
// inside the folder: every path is resolved (realpath) and compared with
// the folder's own resolved path, so a link out of the folder is refused
// however it is spelled.
#ifndef BRINDLEMARK_LIVE_PREVIEW_SERVED_FOLDER_H_
#define BRINDLEMARK_LIVE_PREVIEW_SERVED_FOLDER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "live_preview/serving_rules.h"

namespace bm {

struct ServedFile {
  /// 200 (`fd` is open on a regular file), 301 (a folder asked for without
  /// its "/": `location` is where it is), 403 (outside the folder, or not
  /// readable) or 404.
  int status = 404;
  int fd = -1;           // the caller closes it
  std::uint64_t size = 0;
  std::string name;      // the file's resolved path, for its content type
  std::string location;  // for 301: the request's path, %-escaped, with "/"
};

/// Opens the file that `path` (kServe) names under `root`, a resolved
/// folder path without a trailing "/". A folder serves its
/// "index.`page_extension`".
ServedFile OpenServedFile(const std::string& root, const RequestPath& path,
                          std::string_view page_extension);

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_SERVED_FOLDER_H_
