#include "generator/article_reader.h"

#include <algorithm>
#include <string>
#include <variant>

#include "generator/article_kinds.h"
#include "generator/front_matter.h"
#include "generator/index_list.h"
#include "generator/markdown.h"
#include "generator/page_encoding.h"
#include "generator/placeholders.h"
#include "workspace/text.h"

namespace bm {
namespace {

// The body as the article's page shows it: the placeholders that follow
// "%ARTICLETEXT%" filled in it.
std::string FilledBody(const ArticleStyle& style, std::string_view date, std::string_view title,
                       std::string_view body) {
  return FillPlaceholders(kArticleTextPlaceholder,
                          ArticlePagePairs(style, date, title, body, LowerText(title), {}));
}

// An article's bytes with its front matter taken off: the text that is
// split into title and body (the title line first, made from the block's
// title when it gives one), and what the block said.
struct Unwrapped {
  std::optional<FrontMatter> matter;
  std::optional<FrontMatterError> error;
  std::string_view rest;  // the article's bytes after the block (all of them without one)
  std::string joined;     // the block's title line and the rest, when it gives the title

  // What is split into title and body. (A view into `joined` is made
  // here, never kept: the struct may move, and `joined` with it.)
  std::string_view text() const { return matter && matter->title ? joined : rest; }
};

Unwrapped Unwrap(std::string_view bytes) {
  Unwrapped u;
  u.rest = bytes;
  std::optional<FrontMatterResult> read = ReadFrontMatter(bytes);
  if (!read) return u;
  if (FrontMatterError* error = std::get_if<FrontMatterError>(&*read)) {
    u.error = std::move(*error);
    return u;
  }
  u.matter = std::move(std::get<FrontMatter>(*read));
  u.rest = bytes.substr(u.matter->restOffset);
  if (u.matter->title) {
    // A title of several lines is one line on the page.
    u.joined = *u.matter->title;
    std::ranges::replace_if(u.joined, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    u.joined += kCrLf;
    u.joined += u.rest;
  }
  return u;
}

// Gives *head what the block said besides the title; kBadFrontMatter when
// it could not be read.
std::optional<NoteKind> TakeMatter(const ArticleStyle& style, const Unwrapped& u,
                                   ArticleHead* head) {
  if (u.error) {
    head->badFrontMatter = "line " + std::to_string(u.error->line) + ", column " +
                           std::to_string(u.error->column) + ": " + u.error->message;
    return NoteKind::kBadFrontMatter;
  }
  if (!u.matter) return std::nullopt;
  const FrontMatter& matter = *u.matter;
  head->date = matter.date;
  head->draft = matter.draft;
  head->tags = matter.tags;
  head->unknownKeys = matter.unknownKeys;
  if (matter.slug) head->title.nameTitle = TitleOf(style, *matter.slug).nameTitle;
  return std::nullopt;
}

// The snippet of the block's summary, in place of the body's start.
std::optional<std::string> SummarySnippet(const ArticleStyle& style, const Unwrapped& u,
                                          bool markdown) {
  if (style.cutLength <= 0 || !u.matter || !u.matter->summary) return std::nullopt;
  const std::string& summary = *u.matter->summary;
  if (markdown) return MarkdownSnippet(RenderMarkdown(TextToUtf8(summary)), style.cutLength);
  std::string converted;
  return MakeSnippet(WithLineBreaks(ForPage(style.utf8IndexPage, summary, &converted)),
                     style.cutLength);
}

// A text article: its first line is the title, its lines the body, each
// ended by "<br>" on its page.
class TextArticleReader final : public ArticleReader {
 public:
  std::optional<NoteKind> Check(std::string_view bytes) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return NoteKind::kBadFrontMatter;
    return SplitArticle(u.text()).skipped;
  }

  std::optional<NoteKind> Head(const ArticleStyle& style, std::string_view bytes,
                               ArticleHead* head) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return TakeMatter(style, u, head);
    const ArticleText text = SplitArticle(u.text());
    if (text.skipped) return text.skipped;
    head->title = TitleOf(style, text.title);
    return TakeMatter(style, u, head);
  }

  std::optional<NoteKind> Page(const ArticleStyle& style, std::string_view bytes,
                               std::string_view title, bool changed, std::string_view date,
                               std::string_view tags, MadePage* made) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return NoteKind::kChangedWhileRead;
    const ArticleText text = SplitArticle(u.text());
    if (text.skipped || (changed && TitleOf(style, text.title).title != title))
      return NoteKind::kChangedWhileRead;
    *made = MakePage(style, text, date, tags);
    if (std::optional<std::string> snippet = SummarySnippet(style, u, false))
      made->snippet = std::move(snippet);
    return std::nullopt;
  }

  bool Entry(const ArticleStyle& style, std::string_view bytes, std::string_view date,
             SiteEntry* entry) const override {
    // The views of an ArticleText point into it: it stays where it is made.
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return false;
    const ArticleText text = SplitArticle(u.text());
    if (text.skipped) return false;
    entry->title = text.title;
    entry->cp1252 = !IsValidUtf8(text.text.empty() ? u.text() : std::string_view(text.text));
    const std::string body = WithLineBreaks(text.body);
    entry->body = FilledBody(style, date, text.title, body);
    if (style.cutLength > 0) entry->snippet = MakeSnippet(body, style.cutLength);
    if (std::optional<std::string> snippet = SummarySnippet(style, u, false))
      entry->snippet = std::move(*snippet);
    return true;
  }
};

// A Markdown article: its title as CommonMark finds it, its body rendered.
// Title and body are UTF-8 once split, whatever the file was.
class MarkdownArticleReader final : public ArticleReader {
 public:
  std::optional<NoteKind> Check(std::string_view bytes) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return NoteKind::kBadFrontMatter;
    return SplitMarkdownFile(u.text()).skipped;
  }

  std::optional<NoteKind> Head(const ArticleStyle& style, std::string_view bytes,
                               ArticleHead* head) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return TakeMatter(style, u, head);
    const MarkdownText text = SplitMarkdownFile(u.text());
    if (text.skipped) return text.skipped;
    head->title = TitleOf(style, text.article.title);
    head->windows1252 = text.article.fromCp1252;
    return TakeMatter(style, u, head);
  }

  std::optional<NoteKind> Page(const ArticleStyle& style, std::string_view bytes,
                               std::string_view title, bool /*changed*/, std::string_view date,
                               std::string_view tags, MadePage* made) const override {
    // Comparing the title costs nothing beside the split, so it is always
    // done. The title is UTF-8, as the index shows it in any encoding.
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return NoteKind::kChangedWhileRead;
    const MarkdownText text = SplitMarkdownFile(u.text());
    if (text.skipped || text.article.title != title) return NoteKind::kChangedWhileRead;
    *made = MakeMarkdownPage(style, text.article, date, tags);
    if (std::optional<std::string> snippet = SummarySnippet(style, u, true))
      made->snippet = std::move(snippet);
    return std::nullopt;
  }

  bool Entry(const ArticleStyle& style, std::string_view bytes, std::string_view date,
             SiteEntry* entry) const override {
    const Unwrapped u = Unwrap(bytes);
    if (u.error) return false;
    const MarkdownText text = SplitMarkdownFile(u.text());
    if (text.skipped) return false;
    entry->title = text.article.title;
    const std::string body = RenderMarkdown(text.article.body);
    entry->body = FilledBody(style, date, entry->title, body);
    if (style.cutLength > 0) entry->snippet = MarkdownSnippet(body, style.cutLength);
    if (std::optional<std::string> snippet = SummarySnippet(style, u, true))
      entry->snippet = std::move(*snippet);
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
