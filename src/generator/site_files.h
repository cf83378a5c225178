// The files a run writes beside the index page when the site has a feed:
// feed.xml and the sitemap, made from the pages the run left in the output
// folder. Only the newest articles, the ones the feed holds, are read again
// for their texts; the sitemap needs nothing but names and dates.
#ifndef BRINDLEMARK_GENERATOR_SITE_FILES_H_
#define BRINDLEMARK_GENERATOR_SITE_FILES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/article.h"
#include "generator/article_date.h"
#include "generator/site_address.h"
#include "generator/sitemap.h"
#include "workspace/file_system.h"

namespace bm {

/// One article page of the run, as the feed and the sitemap need it.
struct SitePage {
  std::string path;        // the article file, read again when the feed holds it
  std::string_view file;   // its name in the input folder
  std::string_view page;   // its page's name in the output folder
  std::string_view title;  // as the index shows it: the feed's title when the article is gone
  ArticleTime date;
};

/// Whether `name` is one a feed or sitemap file can have: "feed.xml",
/// "sitemap.xml" or "sitemap-N.xml".
bool IsSiteFileName(std::string_view name);

/// The feed of a site, as FeedAndSitemap makes it.
SiteFile SiteFeed(FileSystem& fs, const ArticleStyle& style, const SiteAddress& site,
                  std::string_view index_page, std::span<const SitePage> pages);

/// The sitemap's files of a site, as FeedAndSitemap makes them.
std::vector<SiteFile> SiteSitemap(const ArticleStyle& style, const SiteAddress& site,
                                  std::span<const SitePage> pages);

/// The feed and the sitemap of a site whose home page URL `home_page_url`
/// is an absolute http(s) address, whose filled index page is `index_page`
/// (named `style.indexName`), and whose article pages are `pages`, in the
/// order the run wrote them. Each entry of the feed carries its article's
/// title, its body as its page shows it (the article template's placeholders
/// filled in it as in the page) and, when `style` cuts snippets, its
/// snippet, in the article's own encoding: a text that is not UTF-8 is
/// converted from Windows-1252.
std::vector<SiteFile> FeedAndSitemap(FileSystem& fs, const ArticleStyle& style,
                                     std::string_view home_page_url, std::string_view index_page,
                                     std::span<const SitePage> pages);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_SITE_FILES_H_
