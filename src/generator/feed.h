// The site's Atom feed (feed.xml): its newest articles, each with its
// title, its page's absolute address, its date and its snippet and body,
// made from what the run gathered. The same site gives the same bytes on
// every build: no part of the feed depends on the time of the build.
#ifndef BRINDLEMARK_GENERATOR_FEED_H_
#define BRINDLEMARK_GENERATOR_FEED_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/article_date.h"

#include "generator/site_address.h"

namespace bm {

/// One article page as the feed and the sitemap list it.
struct SiteEntry {
  /// The title, as read (the page shows it as HTML).
  std::string title;
  /// The article's file name: on equal dates it decides the order.
  std::string fileName;
  /// The page's file name in the output folder.
  std::string pageName;
  ArticleTime date;
  /// The snippet item (HTML), when snippets are on: the entry's summary.
  std::optional<std::string> snippet;
  /// The article's body as its page shows it (HTML, the placeholders in it
  /// filled as in the page): the entry's content.
  std::optional<std::string> body;
  /// The title, snippet and body are Windows-1252: a text article whose
  /// text is not valid UTF-8. They are converted (a text that is not valid
  /// UTF-8 is read as Windows-1252 either way). False for a Markdown
  /// article, whose texts are UTF-8 already.
  bool cp1252 = false;
};

/// How many of the newest articles the feed holds.
inline constexpr std::size_t kFeedEntryLimit = 50;

/// The text of the first <title> element of an HTML page (letter case of
/// the tag ignored): its tags removed, its runs of white space as one
/// space, trimmed. Entities stay as written, since the feed carries the
/// title as HTML. Nothing when there is no such element or its text is
/// empty.
std::optional<std::string> HtmlTitle(std::string_view page);

/// The bytes of feed.xml, Atom 1.0 in UTF-8.
/// - `home_page_url` must be an absolute http(s) address (IsAbsoluteHttpUrl);
///   the feed's id and its rel="self" link are its address beside the pages.
/// - `page_title` (HtmlTitle of the filled index page) titles the feed; when
///   it is nothing, the home page URL's host does.
/// - The entries are the article pages in the order the run wrote them; a
///   page name given twice keeps its later entry (its page replaced the
///   earlier one). The feed holds the newest kFeedEntryLimit of them, newest
///   first (NewerFirst), each with its title (type="html"), its page's
///   absolute address as link and id, its date as updated, its snippet as
///   summary and its body as content (both type="html") when it has them.
/// - The feed's own updated is its newest entry's date (1970-01-01 when it
///   has none). Relative links in the HTML resolve against the pages'
///   folder (xml:base).
std::string AtomFeed(std::string_view home_page_url, const std::optional<std::string>& page_title,
                     std::span<const SiteEntry> entries);
/// AtomFeed of a site whose addresses are worked out already.
std::string AtomFeed(const SiteAddress& site, const std::optional<std::string>& page_title,
                     std::span<const SiteEntry> entries);

/// The entries of `entries` that a feed or sitemap lists, as positions in
/// it: one per page name (the last entry that gives it), in the order given.
std::vector<std::size_t> DistinctPages(std::span<const SiteEntry> entries);

/// The entries the feed lists, as positions in `entries`, newest first: of
/// DistinctPages, the newest kFeedEntryLimit by NewerFirst (on the same date
/// and file name, the one given first). Reads only dates, file names and
/// page names, so a run can keep just those for every article and find the
/// texts of the few the feed holds at the end: AtomFeed of the entries
/// chosen gives the same feed as AtomFeed of them all.
std::vector<std::size_t> NewestEntries(std::span<const SiteEntry> entries);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_FEED_H_
