// What a build changed, and how the open pages follow it: a build that
// changed only stylesheets and pictures copied into the site leaves the
// pages where they are (their scroll position, what a script on them
// keeps) and has them fetch those files again in place; any other change
// reloads them.
#ifndef BRINDLEMARK_LIVE_PREVIEW_PAGE_UPDATE_H_
#define BRINDLEMARK_LIVE_PREVIEW_PAGE_UPDATE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

/// What one build did.
struct RebuildResult {
  /// A file of the site other than a copy was written or removed (a page,
  /// the index page, the feed, a copy that went away): the open pages
  /// reload. A build that changed nothing sends them nothing.
  bool pagesChanged = false;
  /// The run's message when it failed; empty when it succeeded.
  std::string error;
  /// The names of the files the build copied into the site this time,
  /// relative to the output folder with "/" between folders
  /// ("css/site.css"). When these are all it changed, and all are
  /// stylesheets or pictures, the open pages take them in place.
  std::vector<std::string> copiedNames;
};

/// What the open pages do after a build that succeeded.
struct PageUpdate {
  enum class Kind {
    kNone,     // nothing of the site changed
    kReload,   // the pages are loaded again
    kRefresh,  // the stylesheets and pictures below are fetched again in place
  };
  Kind kind = Kind::kNone;
  /// kRefresh: the stylesheets (".css") and the pictures changed, as paths
  /// from the site's root, not %-escaped ("/css/site.css"), in the order the
  /// build gave them.
  std::vector<std::string> styles;
  std::vector<std::string> images;

  bool operator==(const PageUpdate&) const = default;
};

/// How the open pages follow the build `result` (its error aside).
PageUpdate PageUpdateFor(const RebuildResult& result);

/// The data of the event that has the open pages take `update` (kRefresh)
/// in place, when they show version `from` of the site, which is `to`
/// after it: a JSON object on one line,
/// {"from":"17","to":"18","styles":["/css/site.css"],"images":[]}.
std::string RefreshEventData(const PageUpdate& update, std::uint64_t from, std::uint64_t to);

/// `text` as a JSON string, quotes and all: `"` and `\` escaped, control
/// characters (line ends above all, which would end the event's line) as
/// escapes, and bytes that are not UTF-8 as U+FFFD, so the result is
/// always valid JSON whatever a file's name holds.
std::string JsonString(std::string_view text);

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_PAGE_UPDATE_H_
