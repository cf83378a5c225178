// Markdown articles: which files are, how a file splits into its title and
// its body, the body rendered as CommonMark (by cmark) and the snippet cut
// from what the rendering shows.
//
// For each article a run calls SplitMarkdownArticle on the file's bytes,
// RenderMarkdown on the body (the value of "%ARTICLETEXT%") and, when
// snippets are on, MarkdownSnippet on the rendered body.
#ifndef BRINDLEMARK_GENERATOR_MARKDOWN_H_
#define BRINDLEMARK_GENERATOR_MARKDOWN_H_

#include <optional>
#include <string>
#include <string_view>

namespace bm {

/// True when `file_name` names a Markdown article: it ends in ".md", in
/// any letter case.
bool IsMarkdownFileName(std::string_view file_name);

/// A Markdown article's title and body, both UTF-8.
struct MarkdownArticle {
  /// The first line, without an ATX heading marker ("# " up to "###### ",
  /// with optional closing "#"s): used as a text article's title is.
  std::string title;
  /// The Markdown after the first line (and after a setext underline, "==="
  /// or "---", when the title line is underlined as a heading).
  std::string body;
  /// The file was not valid UTF-8: it was read as Windows-1252 and both
  /// texts were converted. A run notes it.
  bool fromCp1252 = false;
};

/// Splits a Markdown file's bytes (lines ending in CR LF, a lone CR or a
/// lone LF; a UTF-8 byte-order mark dropped) into title and body. Nothing
/// when the file holds one line only (a line end that closes the file does
/// not make a second line), as for a text article.
std::optional<MarkdownArticle> SplitMarkdownArticle(std::string_view bytes);

/// `body` (UTF-8 Markdown) rendered as CommonMark to HTML. Raw HTML passes
/// through; a line break in a paragraph stays a line break (no "<br>").
/// Lines end in CR LF, as in the rest of a page, and no line end closes it.
std::string RenderMarkdown(std::string_view body);

/// The snippet item of a Markdown article from its rendered body: the text
/// that `html` shows (line ends, tabs and runs of spaces as one space, tags
/// removed by StripTags), its first `cut_length` characters, then " . . ."
/// when the cut left text out (". . ." alone when it left nothing in). An
/// entity ("&amp;") counts as one character; neither an entity nor a
/// UTF-8 character is ever split. A text that is not UTF-8 is read as
/// Windows-1252, so the snippet is always valid UTF-8.
std::string MarkdownSnippet(std::string_view html, int cut_length);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_MARKDOWN_H_
