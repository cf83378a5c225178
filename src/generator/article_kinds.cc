#include "generator/article_kinds.h"

#include <cmark.h>

#include <algorithm>

#include "generator/build_record.h"
#include "generator/page_links.h"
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

ArticleListing ListArticles(FileSystem& fs, const std::string& folder, FileError* err,
                            std::vector<std::string>* others) {
  ArticleListing listing;
  std::vector<std::string> other_names;
  FileError error;
  const bool listed = fs.ForEachEntry(
      WithTrailingSlash(folder),
      [&](const DirEntry& entry) {
        if (entry.kind == FileKind::kDirectory || !IsArticleFileName(entry.name)) return;
        if (entry.kind != FileKind::kFile) {
          other_names.push_back(entry.name);
          return;
        }
        listing.spans_.emplace_back(static_cast<std::uint32_t>(listing.names_.size()),
                                    static_cast<std::uint32_t>(entry.name.size()));
        listing.names_ += entry.name;
      },
      &error);
  if (!listed) {
    if (err && error.kind != FileErrorKind::kNotFound) *err = std::move(error);
    return {};
  }
  const std::string_view names = listing.names_;
  std::sort(listing.spans_.begin(), listing.spans_.end(), [names](const auto& a, const auto& b) {
    return CaseBlindLess(names.substr(a.first, a.second), names.substr(b.first, b.second));
  });
  if (others) {
    std::sort(other_names.begin(), other_names.end(),
              [](const std::string& a, const std::string& b) { return CaseBlindLess(a, b); });
    for (const std::string& name : other_names) others->push_back(JoinPath(folder, name));
  }
  return listing;
}

MarkdownText SplitMarkdownFile(std::string_view bytes) {
  MarkdownText text;
  if (bytes.empty()) {
    text.skipped = NoteKind::kEmpty;
    return text;
  }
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
                          std::string_view date, std::string_view tags) {
  MadePage made;
  // Title and body are UTF-8, which every page takes as they are.
  const std::string body = RenderMarkdown(article.body);
  const std::string keyword = LowerText(article.title);
  made.page = FillPlaceholders(style.articleTemplate,
                               ArticlePagePairs(style, date, article.title, body, keyword, tags));
  made.page += kCrLf;
  if (MayHoldLinks(body)) made.links = LinkAddresses(body);
  if (style.cutLength > 0) made.snippet = MarkdownSnippet(body, style.cutLength);
  return made;
}

std::uint64_t WithMarkdownRenderer(std::uint64_t fingerprint) {
  return ContentHash(cmark_version_string(), fingerprint);
}

}  // namespace bm
