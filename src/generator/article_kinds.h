// The two kinds of article a run makes pages of: text files ("*.txt") and
// Markdown files ("*.md"). Which files of the input folder are articles,
// and the Markdown article's own way from its bytes to its title, its page
// and its snippet; a text article's way is in article.h.
#ifndef BRINDLEMARK_GENERATOR_ARTICLE_KINDS_H_
#define BRINDLEMARK_GENERATOR_ARTICLE_KINDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator/article.h"
#include "generator/run_outcome.h"
#include "generator/markdown.h"
#include "workspace/file_system.h"

namespace bm {

/// True when a file of this name is an article: "*.txt" or "*.md", in any
/// letter case.
bool IsArticleFileName(std::string_view file_name);

/// The names of the article files directly in a folder, both kinds mixed
/// in the one listing order of FindFiles (without regard to case, then by
/// bytes), side by side in one block: a folder of a hundred thousand
/// articles costs a few megabytes, not a string each.
class ArticleListing {
 public:
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view Name(std::size_t i) const {
    return std::string_view(names_).substr(spans_[i].first, spans_[i].second);
  }

 private:
  friend ArticleListing ListArticles(FileSystem& fs, const std::string& folder, FileError* err,
                                     std::vector<std::string>* others);

  std::string names_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;  // each name's start and size
};

/// The article files directly in `folder` (its path as the system spells
/// it); entries with an article's name that are no regular files go to
/// *others, as paths, in the same order. When the folder cannot be listed,
/// none, and *err says why (a missing folder is an empty one).
ArticleListing ListArticles(FileSystem& fs, const std::string& folder, FileError* err,
                            std::vector<std::string>* others);

/// A Markdown file's bytes as a run takes them: why it is no article
/// (kNotText, as for a text file, or kOneLine), or its title and body.
struct MarkdownText {
  std::optional<NoteKind> skipped;
  MarkdownArticle article;
};
MarkdownText SplitMarkdownFile(std::string_view bytes);

/// A Markdown article's page and index snippet: the body rendered as
/// CommonMark goes into "%ARTICLETEXT%", the title, its lower case and the
/// rest are filled in as for a text article. `date` is "%ARTICLEDATE%".
MadePage MakeMarkdownPage(const ArticleStyle& style, const MarkdownArticle& article,
                          std::string_view date, std::string_view tags = {});

/// `fingerprint` (StyleFingerprint) joined with the version of the
/// Markdown renderer, so a renderer that renders otherwise makes every page
/// again.
std::uint64_t WithMarkdownRenderer(std::uint64_t fingerprint);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ARTICLE_KINDS_H_
