#include "generator/article_kinds.h"

#include <cmark.h>

#include "generator/build_record.h"
#include "generator/placeholders.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kTextPattern = "*.txt";

// LooksBinary of the text with its line ends made CR LF, without making
// it: whether a NUL stands in the first kTextSniffSize bytes that text
// would have (a lone CR or LF becomes two bytes there, CR LF stays two).
bool LooksBinaryFile(std::string_view bytes) {
  std::size_t made = 0;
  for (std::size_t at = 0; at < bytes.size() && made < kTextSniffSize; ++at) {
    const char c = bytes[at];
    if (c == '\0') return true;
    if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;  // counted at LF
    made += c == '\r' || c == '\n' ? 2 : 1;
  }
  return false;
}

}  // namespace

bool IsArticleFileName(std::string_view file_name) {
  return MatchesPattern(file_name, kTextPattern) || IsMarkdownFileName(file_name);
}

std::vector<std::string> ListArticleFiles(FileSystem& fs, const std::string& folder,
                                          FileError* err, std::vector<std::string>* others) {
  // One listing of every name, so both kinds come in its one order.
  std::vector<std::string> listed_others;
  std::vector<std::string> paths = FindFiles(fs, folder, "*", err, &listed_others);
  const auto article = [](std::string_view path) {
    return IsArticleFileName(path.substr(path.rfind(kPathSeparator) + 1));
  };
  std::erase_if(paths, [&](const std::string& path) { return !article(path); });
  if (others) {
    for (std::string& path : listed_others)
      if (article(path)) others->push_back(std::move(path));
  }
  return paths;
}

MarkdownText SplitMarkdownFile(std::string_view bytes) {
  MarkdownText text;
  // The test of a text article: a NUL in its first bytes, line ends made
  // CR LF, is no text.
  if (LooksBinaryFile(bytes)) {
    text.skipped = NoteKind::kNotText;
    return text;
  }
  std::optional<MarkdownArticle> article = SplitMarkdownArticle(bytes);
  if (!article) {
    text.skipped = NoteKind::kOneLine;
    return text;
  }
  text.article = std::move(*article);
  return text;
}

MadePage MakeMarkdownPage(const ArticleStyle& style, const MarkdownArticle& article,
                          std::string_view date) {
  MadePage made;
  // Title and body are UTF-8, which every page takes as they are.
  const std::string body = RenderMarkdown(article.body);
  const std::string keyword = LowerText(article.title);
  made.page = FillPlaceholders(style.article_template,
                               ArticlePagePairs(style, date, article.title, body, keyword));
  made.page += kCrLf;
  if (style.cut_length > 0) made.snippet = MarkdownSnippet(body, style.cut_length);
  return made;
}

std::optional<NoteKind> MarkdownHead(const ArticleStyle& style, std::string_view bytes,
                                     ArticleTitle* title, bool* windows1252) {
  const MarkdownText text = SplitMarkdownFile(bytes);
  if (text.skipped) return text.skipped;
  *title = TitleOf(style, text.article.title);
  *windows1252 = text.article.fromCp1252;
  return std::nullopt;
}

std::optional<NoteKind> MarkdownPage(const ArticleStyle& style, std::string_view bytes,
                                     std::string_view title, std::string_view date,
                                     MadePage* made) {
  const MarkdownText text = SplitMarkdownFile(bytes);
  // The title is UTF-8, as the index shows it in any encoding.
  if (text.skipped || text.article.title != title) return NoteKind::kChangedWhileRead;
  *made = MakeMarkdownPage(style, text.article, date);
  return std::nullopt;
}

std::uint64_t WithMarkdownRenderer(std::uint64_t fingerprint) {
  return ContentHash(cmark_version_string(), fingerprint);
}

}  // namespace bm
