#include "generator/site_files.h"

#include <algorithm>

#include "generator/article_reader.h"
#include "generator/feed.h"
#include "generator/index_list.h"
#include "generator/placeholders.h"
#include "generator/site_address.h"
#include "workspace/text.h"

namespace bm {
namespace {

// The article at `page.path` as its feed entry shows it; the entry keeps
// only its title when the article cannot be read or is no article now.
// Read again here: the run keeps no article's body, and the feed holds the
// newest few, which an incremental run has mostly not read.
void ReadEntryTexts(FileSystem& fs, const ArticleStyle& style, const SitePage& page,
                    SiteEntry* entry) {
  ArticleBytes read;
  FileError error;
  if (!ReadArticle(fs, page.path, &read, &error) &&
      ReaderFor(page.file).Entry(style, read.bytes, DateText(page.date), entry))
    return;
  entry->title = page.title;
  entry->cp1252 = !IsValidUtf8(entry->title);
}

}  // namespace

bool IsSiteFileName(std::string_view name) {
  if (name == kFeedFileName || name == kSitemapFileName) return true;
  if (!name.starts_with("sitemap-") || !name.ends_with(".xml")) return false;
  const std::string_view number = name.substr(8, name.size() - 12);
  return !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

std::vector<SiteEntry> EntriesOf(std::span<const SitePage> pages) {
  std::vector<SiteEntry> entries(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    entries[i].fileName = pages[i].file;
    entries[i].pageName = pages[i].page;
    entries[i].date = pages[i].date;
  }
  return entries;
}

}  // namespace

SiteFile SiteFeed(FileSystem& fs, const ArticleStyle& style, const SiteAddress& site,
                  std::string_view index_page, std::span<const SitePage> pages) {
  std::vector<SiteEntry> entries = EntriesOf(pages);
  // The feed's entries, newest first, each read again for its texts.
  std::vector<SiteEntry> newest;
  for (const std::size_t i : NewestEntries(entries)) {
    SiteEntry& entry = newest.emplace_back(std::move(entries[i]));
    ReadEntryTexts(fs, style, pages[i], &entry);
  }
  return {std::string(kFeedFileName), AtomFeed(site, HtmlTitle(index_page), newest)};
}

std::vector<SiteFile> SiteSitemap(const ArticleStyle& style, const SiteAddress& site,
                                  std::span<const SitePage> pages) {
  return SitemapIn(site.folder, style.indexName, EntriesOf(pages));
}

std::vector<SiteFile> FeedAndSitemap(FileSystem& fs, const ArticleStyle& style,
                                     std::string_view home_page_url, std::string_view index_page,
                                     std::span<const SitePage> pages) {
  const SiteAddress site = SiteAddressOf(home_page_url).value_or(SiteAddress{});
  std::vector<SiteFile> files = SiteSitemap(style, site, pages);
  files.insert(files.begin(), SiteFeed(fs, style, site, index_page, pages));
  return files;
}

}  // namespace bm
