#include "generator/site_files.h"

#include <algorithm>

#include "generator/article_kinds.h"
#include "generator/feed.h"
#include "generator/index_list.h"
#include "generator/placeholders.h"
#include "generator/site_address.h"
#include "workspace/text.h"

namespace bm {
namespace {

// The body as the article's page shows it: the placeholders that follow
// "%ARTICLETEXT%" filled in it.
std::string FilledBody(const ArticleStyle& style, std::string_view date, std::string_view title,
                       std::string_view body) {
  return FillPlaceholders(kArticleTextPlaceholder,
                          ArticlePagePairs(style, date, title, body, LowerText(title)));
}

// The article at `page.path` as its feed entry shows it; the entry keeps
// only its title when the article cannot be read or is no article now.
void ReadEntryTexts(FileSystem& fs, const ArticleStyle& style, const SitePage& page,
                    SiteEntry* entry) {
  ArticleBytes read;
  std::string reason;
  const bool readable = !ReadArticle(fs, page.path, &read, &reason);
  const std::string date = DateText(page.date);
  if (IsMarkdownFileName(page.file)) {
    // Title and body are UTF-8 once split.
    const MarkdownText markdown = SplitMarkdownFile(readable ? std::string_view(read.bytes) : "");
    if (readable && !markdown.skipped) {
      entry->title = markdown.article.title;
      const std::string body = RenderMarkdown(markdown.article.body);
      entry->body = FilledBody(style, date, entry->title, body);
      if (style.cut_length > 0) entry->snippet = MarkdownSnippet(body, style.cut_length);
      return;
    }
  }
  // The views of an ArticleText point into it: it stays where it is made.
  const ArticleText text = SplitArticle(readable ? std::string_view(read.bytes) : "");
  if (!readable || text.skipped) {
    entry->title = page.title;
    entry->cp1252 = !IsValidUtf8(entry->title);
    return;
  }
  entry->title = text.title;
  entry->cp1252 = !IsValidUtf8(text.text);
  const std::string body = WithLineBreaks(text.body);
  entry->body = FilledBody(style, date, text.title, body);
  if (style.cut_length > 0) entry->snippet = MakeSnippet(body, style.cut_length);
}

}  // namespace

bool IsSiteFileName(std::string_view name) {
  if (name == kFeedFileName || name == kSitemapFileName) return true;
  if (!name.starts_with("sitemap-") || !name.ends_with(".xml")) return false;
  const std::string_view number = name.substr(8, name.size() - 12);
  return !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<SiteFile> FeedAndSitemap(FileSystem& fs, const ArticleStyle& style,
                                     std::string_view home_page_url, std::string_view index_page,
                                     std::span<const SitePage> pages) {
  std::vector<SiteEntry> entries(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    entries[i].fileName = pages[i].file;
    entries[i].pageName = pages[i].page;
    entries[i].date = pages[i].date;
  }
  std::vector<SiteFile> files =
      Sitemap(home_page_url, style.index_name, entries);

  // The feed's entries, newest first, each read again for its texts.
  std::vector<SiteEntry> newest;
  for (const std::size_t i : NewestEntries(entries)) {
    SiteEntry& entry = newest.emplace_back(std::move(entries[i]));
    ReadEntryTexts(fs, style, pages[i], &entry);
  }
  files.insert(files.begin(),
               {std::string(kFeedFileName), AtomFeed(home_page_url, HtmlTitle(index_page), newest)});
  return files;
}

}  // namespace bm
