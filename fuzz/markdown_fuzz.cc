// The Markdown path of a run: a file's bytes split into title and body, the
// body rendered by cmark, the snippet cut from the rendering, the page made
// as a run makes it. Nothing crashes; the title, the page's body, the page
// and the snippet are valid UTF-8; a file is an article exactly when a text
// article of the same bytes would be.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "generator/article_kinds.h"
#include "generator/article_reader.h"
#include "generator/front_matter.h"
#include "generator/markdown.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  fuzz::FuzzInput in(data, size);
  const int cut = in.Pick(-1, 254);
  // The rest of the input is the file, every byte of it.
  std::string file;
  while (!in.empty()) file.push_back(static_cast<char>(in.Byte()));

  std::string_view unmarked = file;
  if (unmarked.starts_with(kUtf8Bom)) unmarked.remove_prefix(kUtf8Bom.size());
  const bool two_lines = NormalizeLineEnds(unmarked).find(kCrLf) != std::string::npos;

  const std::optional<MarkdownArticle> article = SplitMarkdownArticle(file);
  FUZZ_CHECK(article.has_value() == two_lines);
  if (!article) return 0;
  FUZZ_CHECK(IsValidUtf8(article->title));
  FUZZ_CHECK(article->title.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(IsValidUtf8(article->body));
  FUZZ_CHECK(article->fromCp1252 == !IsValidUtf8(unmarked));

  const std::string html = RenderMarkdown(article->body);
  FUZZ_CHECK(IsValidUtf8(html));
  FUZZ_CHECK(html.find("<br") == std::string::npos ||
             article->body.find("<br") != std::string::npos ||
             article->body.find('\\') != std::string::npos ||
             article->body.find("  ") != std::string::npos);

  const std::string snippet = MarkdownSnippet(html, cut);
  FUZZ_CHECK(IsValidUtf8(snippet));
  FUZZ_CHECK(snippet.find_first_of("\r\n\t") == std::string::npos);
  // " . . ." ends a snippet only when the cut left text out: a cut as long
  // as the whole page leaves nothing out, and a longer one changes nothing.
  if (cut >= 0 && static_cast<std::size_t>(cut) >= html.size())
    FUZZ_CHECK(snippet == MarkdownSnippet(html, cut + 1000));
  // Any bytes at all, rendered or not, give a valid snippet.
  FUZZ_CHECK(IsValidUtf8(MarkdownSnippet(file, cut)));

  // The page as a run makes it, from the same bytes.
  constexpr std::string_view kTemplate = "%ARTICLETITLE%|%ARTICLEKEYWORD%|%ARTICLETEXT%|%URL%";
  ArticleStyle style;
  style.articleTemplate = kTemplate;
  style.url = "http://example.com/";
  style.cutLength = cut;
  MadePage made;
  const MarkdownText text = SplitMarkdownFile(file);
  FUZZ_CHECK(text.skipped.has_value() || text.article.title == article->title);
  // A file that starts with a front matter block is read past it.
  if (text.skipped || ReadFrontMatter(file)) return 0;
  FUZZ_CHECK(
      !ReaderFor("a.md").Page(style, file, article->title, true, "2026-01-18", {}, &made));
  FUZZ_CHECK(IsValidUtf8(made.page));
  // Placeholders in the body are filled in as the page is.
  if (html.find('%') == std::string::npos) FUZZ_CHECK(made.page.find(html) != std::string::npos);
  FUZZ_CHECK(made.snippet.has_value() == (cut > 0));
  if (made.snippet) FUZZ_CHECK(*made.snippet == snippet);
  return 0;
}
