// What the preview server decides from the text of a request alone: which
// file a request path names (and which paths it refuses), which Host
// headers it answers, the content type of a file, and where the reload
// script goes into a page. Plain functions, so the rules are tested as
// tables and fuzzed without a server.
#ifndef BRINDLEMARK_LIVE_PREVIEW_SERVING_RULES_H_
#define BRINDLEMARK_LIVE_PREVIEW_SERVING_RULES_H_

#include <string>
#include <string_view>
#include <vector>

namespace bm {

enum class PathVerdict {
  kServe,      // `segments` name a file or folder under the served folder
  kMalformed,  // not a path at all (no leading "/", a broken %-escape): 400
  kForbidden,  // a path that tries to leave the folder or names a hidden file: 403
};

struct RequestPath {
  PathVerdict verdict = PathVerdict::kMalformed;
  /// The decoded names from the served folder down, none empty, none "."
  /// or "..", none starting with ".", none holding "/", "\" or NUL.
  std::vector<std::string> segments;
  /// The decoded path ended with "/" (or was "/"): a folder is asked for.
  bool folder = false;
};

/// Decodes the path of a request target (without its query) and splits it
/// into names. %-escapes are decoded once, before splitting, so "..%2f" and
/// "%2e%2E" are ".." like "../". Empty names ("//") are skipped. Refused
/// (kForbidden): "." and ".." names, a backslash, NUL, and names that start
/// with "." (hidden files are not part of a site).
RequestPath ParseRequestPath(std::string_view raw_path);

/// True when `host` (a Host header's value) names this machine's loopback
/// address with `port`: "127.0.0.1:PORT", "localhost:PORT" (any case) or
/// "[::1]:PORT"; the ":PORT" may be left out only when `port` is 80. Any
/// other name is refused, so a page of another site cannot reach the
/// preview through a name it re-points at 127.0.0.1 (DNS rebinding).
bool IsLoopbackHost(std::string_view host, int port);

/// The Content-Type for a file named `name`, from its extension (any case).
/// HTML (.html, .htm and `page_extension`, the extension the site's pages
/// are written with) is "text/html" with no charset: the page's own <meta>
/// says which. "feed.xml" is an Atom feed. The kinds of file a site holds
/// beside its pages (styles, scripts, pictures, fonts, sound and video,
/// downloads) have their own types; unknown extensions, and names without
/// one ("CNAME"), are "application/octet-stream".
std::string_view ContentTypeFor(std::string_view name, std::string_view page_extension);

/// True for the content type ContentTypeFor gives HTML pages.
bool IsHtmlType(std::string_view content_type);

/// `page` with `insert` placed just before its last "</body" tag (letter
/// case ignored), or at the end when it has none.
std::string InsertBeforeBodyEnd(std::string_view page, std::string_view insert);

/// `text` with &, <, >, " and ' written as character references.
std::string EscapeHtml(std::string_view text);

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_SERVING_RULES_H_
