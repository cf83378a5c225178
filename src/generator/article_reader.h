// Each kind of article has a reader: a text article ("*.txt") and a
// Markdown article ("*.md"). Whatever needs an article's title, page or
// feed entry (the run's two passes, the feed, the template preview) asks
// the reader of its kind, so the choice between the kinds is made here
// once.
#ifndef BRINDLEMARK_GENERATOR_ARTICLE_READER_H_
#define BRINDLEMARK_GENERATOR_ARTICLE_READER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/article.h"
#include "generator/article_date.h"
#include "generator/feed.h"
#include "generator/run_outcome.h"

namespace bm {

/// What a first look at an article gives the index and the page's name.
struct ArticleHead {
  ArticleTitle title;  // its nameTitle is the front matter's slug, when it has one
  bool windows1252 = false;  // a Markdown article that was not UTF-8
  // What its front matter says, when it has one.
  std::optional<ArticleTime> date;
  bool draft = false;
  std::vector<std::string> tags;
  std::vector<std::string> unknownKeys;
  /// When the first look answers kBadFrontMatter: "line L, column C: why".
  std::string badFrontMatter;
};

class ArticleReader {
 public:
  virtual ~ArticleReader() = default;

  /// Why `bytes` are no article (kNotText, kOneLine, kBadFrontMatter), or
  /// nothing. An article may begin with front matter (front_matter.h):
  /// what it says stands in for the title line, and the rest is read as
  /// an article without it.
  virtual std::optional<NoteKind> Check(std::string_view bytes) const = 0;

  /// The first look: why `bytes` are no article, or their head.
  virtual std::optional<NoteKind> Head(const ArticleStyle& style, std::string_view bytes,
                                       ArticleHead* head) const = 0;

  /// The page (*made) of an article whose first look gave the index the
  /// title `title`. When `changed` (the bytes are another version than the
  /// first look's), kChangedWhileRead if they no longer give that title or
  /// no article at all: its page name may be another by now. `date` is
  /// "%ARTICLEDATE%" and `tags` "%TAGS%".
  virtual std::optional<NoteKind> Page(const ArticleStyle& style, std::string_view bytes,
                                       std::string_view title, bool changed,
                                       std::string_view date, std::string_view tags,
                                       MadePage* made) const = 0;

  /// A feed entry's title, body and snippet (when `style` cuts snippets),
  /// and whether they are Windows-1252; false, with *entry untouched, when
  /// `bytes` are no article.
  virtual bool Entry(const ArticleStyle& style, std::string_view bytes, std::string_view date,
                     SiteEntry* entry) const = 0;
};

/// The reader of the article file `file_name` ("*.md" or any other name).
const ArticleReader& ReaderFor(std::string_view file_name);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ARTICLE_READER_H_
