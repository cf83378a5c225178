/*
 * Turns tag spellings into file-name bases and uses each base as the tag's identity. SiteTags
 * groups the listed articles under each base, and TagLinks writes a page's tags as links into
 * kTagFolder. Both skip tags whose base is empty and treat tags with one base as one tag, so a
 * link and the SiteTag it points at share the same base.
 */
#include "generator/tags.h"

#include <algorithm>
#include <map>

#include "generator/page_naming.h"
#include "workspace/project_settings.h"

namespace bm {

std::string TagFileBase(std::string_view tag) {
  OutputNaming hyphenated;
  hyphenated.position = kNamingHyphenated;
  // The naming is given the extension "x" only so that it can be cut off below, leaving the bare
  // name after CleanFileName has run on the whole.
  std::string name = CleanFileName(PageFileName(AsciiTitle(tag), hyphenated, "x", 1));
  // The name without the extension the naming added.
  if (name.ends_with(".x")) name.resize(name.size() - 2);
  while (name.starts_with('.')) name.erase(0, 1);
  return name;
}

std::vector<SiteTag> SiteTags(const std::vector<RecordedArticle>& articles,
                              const std::vector<int>& listed) {
  // Keyed by base, so std::map both merges spellings with one base and yields them sorted by base,
  // bytewise.
  std::map<std::string, SiteTag> tags;
  for (const int i : listed) {
    const RecordedArticle& a = articles[static_cast<std::size_t>(i)];
    for (const std::string& tag : a.tags) {
      std::string base = TagFileBase(tag);
      if (base.empty()) continue;
      // operator[] makes an empty SiteTag the first time a base is met; an empty `shown` marks
      // that case, so the first spelling met is kept. Checking only the last article below is
      // enough because all of one article's tags are handled before the next article's.
      SiteTag& site_tag = tags[base];
      if (site_tag.shown.empty()) {
        site_tag.base = std::move(base);
        site_tag.shown = tag;
      }
      // Two spellings of one tag on one article list it once.
      if (site_tag.articles.empty() || site_tag.articles.back() != i)
        site_tag.articles.push_back(i);
    }
  }
  std::vector<SiteTag> ordered;
  ordered.reserve(tags.size());
  // Moved out in the map's key order, so the result is sorted by base.
  for (auto& [base, tag] : tags) ordered.push_back(std::move(tag));
  return ordered;
}

std::string TagLinks(const std::vector<std::string>& tags, std::string_view extension) {
  std::string links;
  std::vector<std::string> done;
  for (const std::string& tag : tags) {
    const std::string base = TagFileBase(tag);
    // `done` holds the bases already linked; a later spelling with the same base is dropped, so
    // the first spelling is the one shown.
    if (base.empty() || std::ranges::find(done, base) != done.end()) continue;
    done.push_back(base);
    if (!links.empty()) links += ", ";
    links += "<a href=\"";
    links += kTagFolder;
    links += base;
    links += '.';
    links += extension;
    links += "\" rel=\"tag\">";
    links += tag;
    links += "</a>";
  }
  return links;
}

}  // namespace bm
