// The feed and the sitemap from any home page URL, index page and articles:
// nothing crashes; whenever the URL carries a feed, every file is UTF-8
// that XML can hold, every "&" and "<" in it is one the writer put there,
// and it lists the pages it should.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "generator/feed.h"
#include "generator/site_address.h"
#include "generator/sitemap.h"
#include "workspace/text.h"

namespace {

// Counts overlapping matches, because each search resumes one byte past the last hit rather than
// past its end: "aaa" holds "aa" twice.
std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Every "&" starts an entity the writer uses, every "<" one of its tags,
// and no character is one XML cannot hold.
void CheckXml(std::string_view xml) {
  // Each byte is checked at its own position, so a banned three-byte sequence is caught at its
  // first byte wherever it sits.
  FUZZ_CHECK(bm::IsValidUtf8(xml));
  for (std::size_t i = 0; i < xml.size(); ++i) {
    const auto byte = static_cast<unsigned char>(xml[i]);
    FUZZ_CHECK(byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r');
    FUZZ_CHECK(xml.substr(i, 3) != "\xEF\xBF\xBE" && xml.substr(i, 3) != "\xEF\xBF\xBF");
    const std::string_view rest = xml.substr(i);
    if (xml[i] == '&') {
      FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                 rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                 rest.starts_with("&apos;"));
    } else if (xml[i] == '<') {
      // An entry ending in a space is a tag that carries attributes, and one ending in ">" is a
      // bare tag. Matching is by prefix, so "title " accepts any "<title" that has attributes.
      static constexpr std::string_view kTags[] = {
          "?xml ",    "feed ",    "feed>",    "title ",   "title>",        "link ",
          "id>",      "updated>", "author>",  "name>",    "entry>",        "summary ",
          "summary>", "content ", "content>", "urlset ",  "urlset>",       "url>",
          "loc>",     "lastmod>", "sitemap>", "sitemapindex ", "sitemapindex>"};
      // A closing tag drops its "</", so "</feed>" is checked against the same "feed>" entry as
      // its opening tag.
      const std::string_view tag = rest.substr(rest.starts_with("</") ? 2 : 1);
      FUZZ_CHECK(std::any_of(std::begin(kTags), std::end(kTags),
                             [tag](std::string_view t) { return tag.starts_with(t); }));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  fuzz::FuzzInput in(data, size);
  const std::string url = in.Text();
  const std::string index_page = in.Text();
  const std::string index_name = in.Text();
  // One limit runs from 1 to 8. The other is a multiple of 16 from 0 to 4080, so a zero limit is
  // also fuzzed.
  const bm::SitemapLimits limits{static_cast<std::size_t>(in.Pick(1, 8)),
                                 static_cast<std::size_t>(in.Pick(0, 255)) * 16};
  std::vector<SiteEntry> entries;
  // The loop stops at 80 entries or when the input runs out, whichever comes first.
  while (!in.empty() && entries.size() < 80) {
    SiteEntry entry;
    entry.title = in.Text();
    entry.fileName = in.Text();
    entry.pageName = in.Text();
    // A byte shifted by 0 to 39 bits: at most 255 << 39, which still fits in 64 bits.
    const std::int64_t modified = static_cast<std::int64_t>(in.Byte()) << (in.Byte() % 40);
    entry.date = ArticleDate(entry.fileName, modified);
    if (in.Bool()) entry.snippet = in.Text();
    if (in.Bool()) entry.body = in.Text();
    entry.cp1252 = in.Bool();
    entries.push_back(std::move(entry));
  }

  const std::optional<std::string> title = HtmlTitle(index_page);
  if (title) {
    FUZZ_CHECK(!title->empty());
    FUZZ_CHECK(title->find_first_of("\r\n\t>") == std::string::npos);
    FUZZ_CHECK(title->front() != ' ' && title->back() != ' ');
  }
  const std::optional<std::string> feed_url = FeedUrl(url);
  // A feed URL comes back exactly when the home page URL is an absolute http address. Every other
  // URL ends the run here.
  FUZZ_CHECK(feed_url.has_value() == IsAbsoluteHttpUrl(url));
  if (!feed_url) return 0;
  const std::string folder = SiteFolderUrl(url);
  FUZZ_CHECK(folder.ends_with('/') && *feed_url == folder + "feed.xml");

  std::set<std::string> pages;
  for (const SiteEntry& entry : entries) pages.insert(entry.pageName);

  const std::string feed = AtomFeed(url, title, entries);
  CheckXml(feed);
  // Entries are counted by distinct page name, so entries that share a page name give one feed
  // entry, capped at kFeedEntryLimit.
  FUZZ_CHECK(Count(feed, "<entry>") == std::min(pages.size(), kFeedEntryLimit));

  const std::vector<SiteFile> files = Sitemap(url, index_name, entries, limits);
  FUZZ_CHECK(!files.empty() && files.front().name == "sitemap.xml");
  std::size_t listed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    CheckXml(files[i].bytes);
    // With several files, the first is an index that lists the others and holds no URLs of its
    // own. A lone file holds every URL, with no per-file cap checked.
    if (files.size() == 1 || i > 0) {
      const std::size_t urls = Count(files[i].bytes, "<url>");
      FUZZ_CHECK(urls >= 1 && (files.size() == 1 || urls <= limits.urls));
      listed += urls;
    } else {
      FUZZ_CHECK(Count(files[i].bytes, "<sitemap>") == files.size() - 1);
    }
  }
  // Every distinct page and the index page, but for addresses too long.
  pages.erase(index_name);
  FUZZ_CHECK(listed <= pages.size() + 1);
  return 0;
}
