// An article's tags, as its front matter names them, and what a site makes
// of them: a page per tag listing its articles (made with the index
// template), a page of all tags with their counts, an Atom feed per tag,
// and the links "%TAGS%" gives an article's page.
#ifndef BRINDLEMARK_GENERATOR_TAGS_H_
#define BRINDLEMARK_GENERATOR_TAGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "generator/build_record.h"

namespace bm {

/// The folder of the output folder the tag pages go into.
inline constexpr std::string_view kTagFolder = "tags/";

/// The name a tag's files are given, without folder or extension, made as
/// a title's hyphenated name ("Long Walks" gives "long-walks", "Café"
/// "cafe"); tags that give the same name are one tag. Empty when the tag
/// gives no name at all ("!!!").
std::string TagFileBase(std::string_view tag);

/// One tag of a site: the name its files have, the spelling shown (the
/// first one met), and its articles, as positions in the run's list.
struct SiteTag {
  std::string base;
  std::string shown;
  std::vector<int> articles;
};

/// The tags of the articles `listed` (positions in `articles`), in the
/// order given, each article once per tag; ordered by their file names.
std::vector<SiteTag> SiteTags(const std::vector<RecordedArticle>& articles,
                              const std::vector<int>& listed);

/// "%TAGS%" of a page: a link to each tag's page, from a page in the
/// output folder itself, joined by ", " ("<a href="tags/walks.html"
/// rel="tag">Walks</a>, ..."); empty without tags.
std::string TagLinks(const std::vector<std::string>& tags, std::string_view extension);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_TAGS_H_
