/*
 * Extracts the text of a page's <title> and builds the site's Atom feed. NewestEntries keeps the
 * last entry for each page name, sorts those newest first and caps them at kFeedEntryLimit.
 * AtomFeed takes that order to write the feed's own elements, dated by the first entry, then one
 * <entry> per kept entry. Text is escaped on the way in with XmlText, so the small append helpers
 * copy it as given.
 */
#include "generator/feed.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "generator/index_list.h"
#include "generator/site_address.h"
#include "generator/xml_text.h"
#include "workspace/text.h"

namespace bm {
namespace {

// The whitespace HTML recognises: space, tab, LF, CR and form feed.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The position of the first `tag` ("<title" or "</title") in `page` from
// `from`, letter case ignored, that the tag's name ends at; npos when none.
std::size_t FindTag(std::string_view page, std::string_view tag, std::size_t from) {
  for (std::size_t at = page.find('<', from); at != std::string_view::npos;
       at = page.find('<', at + 1)) {
    // substr stops at the page's end, so a '<' too near the end to hold the tag fails to match
    // instead of reading past it.
    if (!EqualsIgnoreCase(page.substr(at, tag.size()), tag)) continue;
    const std::size_t end = at + tag.size();
    // The name must end here, so "<TITLE>" or "<title lang=x>" match but "<titles>" does not.
    if (end == page.size() || page[end] == '>' || page[end] == '/' || IsHtmlSpace(page[end]))
      return at;
  }
  return std::string_view::npos;
}

// `attributes` carries its own leading space and `xml_text` must already be escaped; the output is
// one indented line, for example `  <id>…</id>\n`.
void AppendElement(std::string* out, std::string_view indent, std::string_view name,
                   std::string_view attributes, std::string_view xml_text) {
  *out += indent;
  *out += '<';
  *out += name;
  *out += attributes;
  *out += '>';
  *out += xml_text;
  *out += "</";
  *out += name;
  *out += ">\n";
}

// Only href is escaped here; callers pass rel and type as fixed text.
void AppendLink(std::string* out, std::string_view indent, std::string_view rel,
                std::string_view type, std::string_view href) {
  *out += indent;
  *out += "<link rel=\"";
  *out += rel;
  *out += "\" type=\"";
  *out += type;
  *out += "\" href=\"";
  AppendXmlText(out, href);
  *out += "\"/>\n";
}

}  // namespace

std::optional<std::string> HtmlTitle(std::string_view page) {
  const std::size_t open = FindTag(page, "<title", 0);
  if (open == std::string_view::npos) return std::nullopt;
  // The text starts after the first '>' following the opening tag's name, that is, after the tag's
  // attributes.
  const std::size_t text_start = page.find('>', open);
  if (text_start == std::string_view::npos) return std::nullopt;
  const std::size_t text_end = FindTag(page, "</title", text_start + 1);
  if (text_end == std::string_view::npos) return std::nullopt;
  std::string text(page.substr(text_start + 1, text_end - text_start - 1));
  // Whitespace becomes spaces before StripTags runs, so line breaks inside the title read as word
  // breaks.
  std::replace_if(text.begin(), text.end(), IsHtmlSpace, ' ');
  text = StripTags(text);
  std::string title;
  for (char c : text) {
    // Drops leading spaces and collapses runs of spaces, so "\t Canal\n\nwalk " becomes "Canal
    // walk" after the trailing space is removed below.
    if (c == ' ' && (title.empty() || title.back() == ' ')) continue;
    title.push_back(c);
  }
  if (!title.empty() && title.back() == ' ') title.pop_back();
  // A title that holds only whitespace counts as no title.
  if (title.empty()) return std::nullopt;
  return title;
}

// An index is kept only if its entry is the last one with that page name, and the kept indices
// stay in input order: names a, b, a keep 1 and 2.
std::vector<std::size_t> DistinctPages(std::span<const SiteEntry> entries) {
  std::unordered_map<std::string_view, std::size_t> last;
  last.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) last[entries[i].pageName] = i;
  std::vector<std::size_t> kept;
  kept.reserve(last.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (last[entries[i].pageName] == i) kept.push_back(i);
  return kept;
}

std::vector<std::size_t> NewestEntries(std::span<const SiteEntry> entries) {
  std::vector<std::size_t> newest = DistinctPages(entries);
  const auto newer = [&entries](std::size_t a, std::size_t b) {
    const SiteEntry &x = entries[a], &y = entries[b];
    // Entries with the same date and file name fall back to their index, so the order is strict
    // and repeatable.
    if (x.date != y.date || x.fileName != y.fileName)
      return NewerFirst(x.date, x.fileName, y.date, y.fileName);
    return a < b;
  };
  const std::size_t count = std::min(newest.size(), kFeedEntryLimit);
  // Only the first `count` places are sorted, newest first, and the rest are then cut off.
  std::partial_sort(newest.begin(), newest.begin() + static_cast<std::ptrdiff_t>(count),
                    newest.end(), newer);
  newest.resize(count);
  return newest;
}

std::string AtomFeed(std::string_view home_page_url, const std::optional<std::string>& page_title,
                     std::span<const SiteEntry> entries) {
  // A home page URL that SiteAddressOf cannot read gives a default SiteAddress instead of failing.
  return AtomFeed(SiteAddressOf(home_page_url).value_or(SiteAddress{}), page_title, entries);
}

std::string AtomFeed(const SiteAddress& site, const std::optional<std::string>& page_title,
                     std::span<const SiteEntry> entries) {
  const std::vector<std::size_t> newest = NewestEntries(entries);
  const std::string& folder = site.folder;
  const std::string& feed_url = site.feed;
  const std::string& host = site.host;
  // The feed's updated time is that of its newest entry, or a default ArticleTime when there are
  // no entries.
  const ArticleTime updated = newest.empty() ? ArticleTime{} : entries[newest.front()].date;

  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  xml += "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"";
  AppendXmlText(&xml, folder);
  xml += "\">\n";
  // The title's type is html: a page title goes in as it stands, while the host is HTML-escaped
  // first so that it reads as plain text.
  AppendElement(&xml, "  ", "title", " type=\"html\"",
                page_title ? XmlText(*page_title) : XmlText(HtmlEscaped(host)));
  AppendLink(&xml, "  ", "alternate", "text/html", site.home);
  AppendLink(&xml, "  ", "self", "application/atom+xml", feed_url);
  AppendElement(&xml, "  ", "id", "", XmlText(feed_url));
  AppendElement(&xml, "  ", "updated", "", Rfc3339Text(updated));
  xml += "  <author>\n";
  AppendElement(&xml, "    ", "name", "", XmlText(host));
  xml += "  </author>\n";
  for (std::size_t i : newest) {
    const SiteEntry& entry = entries[i];
    // The page's URL serves as both the entry's link and its id.
    const std::string page_url = PageUrl(folder, entry.pageName);
    xml += "  <entry>\n";
    AppendElement(&xml, "    ", "title", " type=\"html\"", XmlText(entry.title, entry.cp1252));
    AppendLink(&xml, "    ", "alternate", "text/html", page_url);
    AppendElement(&xml, "    ", "id", "", XmlText(page_url));
    AppendElement(&xml, "    ", "updated", "", Rfc3339Text(entry.date));
    // Summary and content appear only for entries that carry them, escaped as cp1252 text when the
    // entry was not UTF-8.
    if (entry.snippet)
      AppendElement(&xml, "    ", "summary", " type=\"html\"",
                    XmlText(*entry.snippet, entry.cp1252));
    if (entry.body)
      AppendElement(&xml, "    ", "content", " type=\"html\"", XmlText(*entry.body, entry.cp1252));
    xml += "  </entry>\n";
  }
  xml += "</feed>\n";
  return xml;
}

}  // namespace bm
