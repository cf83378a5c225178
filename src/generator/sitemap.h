// The site's sitemap (sitemap.xml, the sitemaps.org protocol 0.9): the index
// page and every article page by absolute address, each with its date.
#ifndef BRINDLEMARK_GENERATOR_SITEMAP_H_
#define BRINDLEMARK_GENERATOR_SITEMAP_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/feed.h"

namespace bm {

/// What one sitemap file may hold, by the protocol: 50,000 addresses and
/// 50 MB (52,428,800 bytes).
struct SitemapLimits {
  std::size_t urls = 50000;
  std::size_t bytes = 52428800;
};

/// Addresses longer than this are left out of a sitemap (the protocol's
/// limit).
inline constexpr std::size_t kSitemapUrlLength = 2048;

/// One file to write into the output folder.
struct SiteFile {
  std::string name;
  std::string bytes;
};

/// The sitemap of a site whose index page is `index_page_name` and whose
/// article pages are `entries` (in the order the run wrote them; a page
/// name given twice keeps its later entry, and an article page named as
/// the index page is the index page). `home_page_url` must be an absolute
/// http(s) address (IsAbsoluteHttpUrl).
///
/// Each page is a <url> with its absolute <loc> and, as <lastmod>, its
/// article's date; the index page comes first, dated by the newest article
/// (without <lastmod> when there is none). Within `limits` that is the one
/// file "sitemap.xml". Beyond them the pages go, in the same order, into
/// parts "sitemap-1.xml", "sitemap-2.xml", ... each within the limits, and
/// "sitemap.xml" is the sitemap index listing every part by its absolute
/// address, dated by its newest page.
std::vector<SiteFile> Sitemap(std::string_view home_page_url, std::string_view index_page_name,
                              std::span<const SiteEntry> entries, SitemapLimits limits = {});
/// Sitemap of a site whose pages' folder (SiteFolderUrl) is `site_folder`.
std::vector<SiteFile> SitemapIn(std::string_view site_folder, std::string_view index_page_name,
                                std::span<const SiteEntry> entries, SitemapLimits limits = {});

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_SITEMAP_H_
