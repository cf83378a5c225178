/*
 * Builds the sitemap XML for a site's pages and, when one file would go past the limits, splits it
 * into numbered parts plus an index. SitemapIn removes repeated page names and any entry named as
 * the index page, then finds the newest date among the pages left. It renders each address once
 * into a Url element, with the index page first and over-long addresses dropped. Those elements
 * are then joined either into one urlset or, part by part, into several, and a sitemapindex names
 * each part.
 */
#include "generator/sitemap.h"

#include <algorithm>
#include <optional>

#include "generator/site_address.h"
#include "generator/xml_text.h"

namespace bm {
namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr std::string_view kUrlsetStart =
    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view kUrlsetEnd = "</urlset>\n";
constexpr std::string_view kIndexStart =
    "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view kIndexEnd = "</sitemapindex>\n";

// One <url> or <sitemap> element.
std::string Element(std::string_view name, std::string_view url,
                    std::optional<ArticleTime> lastmod) {
  std::string xml = "  <";
  xml += name;
  xml += ">\n    <loc>";
  AppendXmlText(&xml, url);
  xml += "</loc>\n";
  if (lastmod) {
    xml += "    <lastmod>";
    xml += Rfc3339Text(*lastmod);
    xml += "</lastmod>\n";
  }
  xml += "  </";
  xml += name;
  xml += ">\n";
  return xml;
}

struct Url {
  std::string element;
  std::optional<ArticleTime> date;
};

// A file of `urls` between the root element's `start` and `end` tags.
std::string Joined(std::string_view start, std::span<const Url> urls, std::string_view end) {
  // Adds up the exact output length so the reserve makes one allocation.
  std::size_t size = kXmlDeclaration.size() + start.size() + end.size();
  for (const Url& url : urls) size += url.element.size();
  std::string xml;
  xml.reserve(size);
  xml += kXmlDeclaration;
  xml += start;
  for (const Url& url : urls) xml += url.element;
  xml += end;
  return xml;
}

}  // namespace

std::vector<SiteFile> Sitemap(std::string_view home_page_url, std::string_view index_page_name,
                              std::span<const SiteEntry> entries, SitemapLimits limits) {
  return SitemapIn(SiteFolderUrl(home_page_url), index_page_name, entries, limits);
}

std::vector<SiteFile> SitemapIn(std::string_view site_folder, std::string_view index_page_name,
                                std::span<const SiteEntry> entries, SitemapLimits limits) {
  const std::string folder(site_folder);
  std::vector<Url> urls;
  std::optional<ArticleTime> newest;
  std::vector<std::size_t> pages = DistinctPages(entries);
  std::erase_if(pages, [&](std::size_t i) { return entries[i].pageName == index_page_name; });
  // On the first page value_or returns that page's own date, so an empty optional never takes part
  // in the comparison; with no pages, newest stays empty and the index page gets no lastmod.
  for (std::size_t i : pages) newest = std::max(newest.value_or(entries[i].date), entries[i].date);

  urls.reserve(pages.size() + 1);
  const auto add = [&urls](const std::string& url, std::optional<ArticleTime> date) {
    // The length is checked before XML escaping, so an ampersand counts as one character here but
    // takes five in the file.
    if (url.size() <= kSitemapUrlLength) urls.push_back({Element("url", url, date), date});
  };
  add(PageUrl(folder, index_page_name), newest);
  for (std::size_t i : pages) add(PageUrl(folder, entries[i].pageName), entries[i].date);

  const std::size_t frame = kXmlDeclaration.size() + kUrlsetStart.size() + kUrlsetEnd.size();
  std::size_t total = frame;
  for (const Url& url : urls) total += url.element.size();
  // The byte count includes the declaration and the urlset tags, so the limit applies to the whole
  // file.
  if (urls.size() <= limits.urls && total <= limits.bytes)
    return {{std::string(kSitemapFileName), Joined(kUrlsetStart, urls, kUrlsetEnd)}};

  // Parts as full as the limits let them be; each takes at least one page.
  std::vector<SiteFile> files(1);
  std::vector<Url> listed;
  for (std::size_t first = 0; first < urls.size();) {
    std::size_t end = first, size = frame;
    std::optional<ArticleTime> part_newest;
    // The end == first case lets a part take one element even if that element alone is over the
    // byte limit, so the loop always moves forward. Example: with urls 3 and eight elements, the
    // parts hold 3, 3 and 2.
    while (end < urls.size() &&
           (end == first ||
            (end - first < limits.urls && size + urls[end].element.size() <= limits.bytes))) {
      size += urls[end].element.size();
      if (const std::optional<ArticleTime> date = urls[end].date)
        part_newest = std::max(part_newest.value_or(*date), *date);
      ++end;
    }
    // files.size() is 1 before the first part is added, so the parts are numbered from
    // sitemap-1.xml.
    const std::string name = "sitemap-" + std::to_string(files.size()) + ".xml";
    files.push_back(
        {name, Joined(kUrlsetStart, std::span(urls).subspan(first, end - first), kUrlsetEnd)});
    listed.push_back({Element("sitemap", PageUrl(folder, name), part_newest), part_newest});
    first = end;
  }
  files.front() = {std::string(kSitemapFileName), Joined(kIndexStart, listed, kIndexEnd)};
  return files;
}

}  // namespace bm
