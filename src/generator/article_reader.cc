#include "generator/article_reader.h"

#include "generator/article_kinds.h"
#include "generator/index_list.h"
#include "generator/markdown.h"
#include "generator/placeholders.h"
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

// A text article: its first line is the title, its lines the body, each
// ended by "<br>" on its page.
class TextArticleReader final : public ArticleReader {
 public:
  std::optional<NoteKind> Check(std::string_view bytes) const override {
    return SplitArticle(bytes).skipped;
  }

  std::optional<NoteKind> Head(const ArticleStyle& style, std::string_view bytes,
                               ArticleHead* head) const override {
    const ArticleText text = SplitArticle(bytes);
    if (!text.skipped) head->title = TitleOf(style, text.title);
    return text.skipped;
  }

  std::optional<NoteKind> Page(const ArticleStyle& style, std::string_view bytes,
                               std::string_view title, bool changed, std::string_view date,
                               MadePage* made) const override {
    const ArticleText text = SplitArticle(bytes);
    if (text.skipped || (changed && TitleOf(style, text.title).title != title))
      return NoteKind::kChangedWhileRead;
    *made = MakePage(style, text, date);
    return std::nullopt;
  }

  bool Entry(const ArticleStyle& style, std::string_view bytes, std::string_view date,
             SiteEntry* entry) const override {
    // The views of an ArticleText point into it: it stays where it is made.
    const ArticleText text = SplitArticle(bytes);
    if (text.skipped) return false;
    entry->title = text.title;
    entry->cp1252 = !IsValidUtf8(text.text.empty() ? bytes : std::string_view(text.text));
    const std::string body = WithLineBreaks(text.body);
    entry->body = FilledBody(style, date, text.title, body);
    if (style.cutLength > 0) entry->snippet = MakeSnippet(body, style.cutLength);
    return true;
  }
};

// A Markdown article: its title as CommonMark finds it, its body rendered.
// Title and body are UTF-8 once split, whatever the file was.
class MarkdownArticleReader final : public ArticleReader {
 public:
  std::optional<NoteKind> Check(std::string_view bytes) const override {
    return SplitMarkdownFile(bytes).skipped;
  }

  std::optional<NoteKind> Head(const ArticleStyle& style, std::string_view bytes,
                               ArticleHead* head) const override {
    const MarkdownText text = SplitMarkdownFile(bytes);
    if (text.skipped) return text.skipped;
    head->title = TitleOf(style, text.article.title);
    head->windows1252 = text.article.fromCp1252;
    return std::nullopt;
  }

  std::optional<NoteKind> Page(const ArticleStyle& style, std::string_view bytes,
                               std::string_view title, bool /*changed*/, std::string_view date,
                               MadePage* made) const override {
    // Comparing the title costs nothing beside the split, so it is always
    // done. The title is UTF-8, as the index shows it in any encoding.
    const MarkdownText text = SplitMarkdownFile(bytes);
    if (text.skipped || text.article.title != title) return NoteKind::kChangedWhileRead;
    *made = MakeMarkdownPage(style, text.article, date);
    return std::nullopt;
  }

  bool Entry(const ArticleStyle& style, std::string_view bytes, std::string_view date,
             SiteEntry* entry) const override {
    const MarkdownText text = SplitMarkdownFile(bytes);
    if (text.skipped) return false;
    entry->title = text.article.title;
    const std::string body = RenderMarkdown(text.article.body);
    entry->body = FilledBody(style, date, entry->title, body);
    if (style.cutLength > 0) entry->snippet = MarkdownSnippet(body, style.cutLength);
    return true;
  }
};

}  // namespace

const ArticleReader& ReaderFor(std::string_view file_name) {
  static const TextArticleReader text;
  static const MarkdownArticleReader markdown;
  if (IsMarkdownFileName(file_name)) return markdown;
  return text;
}

}  // namespace bm
