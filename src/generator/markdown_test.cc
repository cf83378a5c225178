/*
 * Checks the Markdown functions directly, without a run: which names count as Markdown files, how
 * a file's bytes split into title and body, the HTML that RenderMarkdown gives and the snippet cut
 * from it. Each article case passes through all three in turn, SplitMarkdownArticle,
 * RenderMarkdown and then MarkdownSnippet, in the order a run uses them. Further tests cover files
 * of one line, bytes that are not UTF-8, very long bodies rendered on two threads at once, and
 * snippets cut on whole characters and entities.
 */
#include "generator/markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>

#include "workspace/text.h"

namespace bm {
namespace {

// Only the extension counts, in any letter case, and ".md" alone is one; a longer extension such
// as .mdx or .markdown, or a name that merely ends in md, is not.
TEST(MarkdownTest, MarkdownFilesAreNamedDotMdInAnyCase) {
  for (std::string_view name : {"walk.md", "WALK.MD", "walk.Md", "2026-12-13 walk.md", ".md"})
    EXPECT_TRUE(IsMarkdownFileName(name)) << name;
  for (std::string_view name : {"walk.txt", "walk.markdown", "walk.mdx", "walk.md.txt", "md", "",
                                "walkmd"})
    EXPECT_FALSE(IsMarkdownFileName(name)) << name;
}

// Articles as files hold them, through the whole path: the title, the body
// as the page shows it and the snippet of the index page.
TEST(MarkdownTest, ArticlesGiveTitleBodyAndSnippet) {
  // The title rules these cases show: one to six #s and then a space, at most three spaces before
  // them, closing #s dropped only after a space, and a line that is no heading kept whole, spaces
  // included.
  const struct {
    const char* what;
    std::string_view file;
    std::string_view title;
    std::string_view html;
    // The snippet keeps entities as the HTML holds them, as the code block case shows with &lt;
    // and &amp;, and it keeps placeholders such as %URL% for the page to fill.
    std::string_view snippet;  // cut at 97 characters
  } cases[] = {
      {"heading title, emphasis", "# Canal walk\n\nWe walked *slowly* by the **canal**.\n",
       "Canal walk", "<p>We walked <em>slowly</em> by the <strong>canal</strong>.</p>",
       "We walked slowly by the canal."},
      {"closing #s go, a # inside stays", "## C# tips ##\n\nUse `var`.\n", "C# tips",
       "<p>Use <code>var</code>.</p>", "Use var."},
      {"a # at the end without a space stays", "# Tips for C#\n\nx\n", "Tips for C#", "<p>x</p>",
       "x"},
      {"no space after #: no heading", "#hashtag title\n\nx\n", "#hashtag title", "<p>x</p>",
       "x"},
      {"indented heading, closing #s and spaces", "   ### Indented ###   \n\nx\n", "Indented",
       "<p>x</p>", "x"},
      {"four spaces: no heading", "    # code\n\nx\n", "    # code", "<p>x</p>", "x"},
      {"seven #s: no heading", "####### Seven\n\nx\n", "####### Seven", "<p>x</p>", "x"},
      {"a marker alone: empty title", "#\n\nx\n", "", "<p>x</p>", "x"},
      {"plain title kept as it is", "  Plain title  \n\nx\n", "  Plain title  ", "<p>x</p>",
       "x"},
      {"setext underline is no body", "Title\n=====\n\nBody\n", "Title", "<p>Body</p>",
       "Body"},
      {"setext --- is no rule", "Title\n---\nBody\n", "Title", "<p>Body</p>", "Body"},
      {"list", "Shopping\n\n- eggs\n- milk\n", "Shopping",
       "<ul>\r\n<li>eggs</li>\r\n<li>milk</li>\r\n</ul>", "eggs milk"},
      {"list, CR LF", "Shopping\r\n\r\n- eggs\r\n- milk\r\n", "Shopping",
       "<ul>\r\n<li>eggs</li>\r\n<li>milk</li>\r\n</ul>", "eggs milk"},
      {"lone CR", "Shopping\r\r- eggs\r- milk\r", "Shopping",
       "<ul>\r\n<li>eggs</li>\r\n<li>milk</li>\r\n</ul>", "eggs milk"},
      {"code block escapes", "Code\n\n```c\nif (a < b && c) {}\n```\n", "Code",
       "<pre><code class=\"language-c\">if (a &lt; b &amp;&amp; c) {}\r\n</code></pre>",
       "if (a &lt; b &amp;&amp; c) {}"},
      {"link", "Links\n\nSee [the map](map.html \"Map\").\n", "Links",
       "<p>See <a href=\"map.html\" title=\"Map\">the map</a>.</p>", "See the map."},
      {"raw HTML passes through",
       "Raw\n\n<div class=\"box\">kept</div>\n\nText with <span>inline</span> HTML.\n", "Raw",
       "<div class=\"box\">kept</div>\r\n<p>Text with <span>inline</span> HTML.</p>",
       "kept Text with inline HTML."},
      {"a soft line break stays a line break", "Lines\n\none\ntwo\n", "Lines",
       "<p>one\r\ntwo</p>", "one two"},
      {"byte-order mark", "\xEF\xBB\xBF# Title\nBody", "Title", "<p>Body</p>", "Body"},
      {"empty body", "# Title\n\n", "Title", "", ""},
      {"placeholders are left for the page", "T\n\n%URL% and %BGCOLOR%\n", "T",
       "<p>%URL% and %BGCOLOR%</p>", "%URL% and %BGCOLOR%"},
      {"emoji", "# Emoji \xF0\x9F\x98\x80\n\n\xF0\x9F\x98\x80 *fun*\n", "Emoji \xF0\x9F\x98\x80",
       "<p>\xF0\x9F\x98\x80 <em>fun</em></p>", "\xF0\x9F\x98\x80 fun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each file here has at least two lines, so each must split.
    const std::optional<MarkdownArticle> article = SplitMarkdownArticle(c.file);
    ASSERT_TRUE(article.has_value());
    EXPECT_EQ(article->title, c.title);
    // All these files are valid UTF-8, emoji included, so none is converted.
    EXPECT_FALSE(article->fromCp1252);
    const std::string html = RenderMarkdown(article->body);
    EXPECT_EQ(html, c.html);
    // 97 characters leave every body here whole, so no snippet here ends in " . . .".
    EXPECT_EQ(MarkdownSnippet(html, 97), c.snippet);
  }
}

// Bodies far larger than the renderer's blocks, one after another and on
// two threads at once, render whole; a short one after them too.
TEST(MarkdownTest, LongBodiesRenderWhole) {
  // 20000 short paragraphs make one long body; the expected HTML puts each on a line of its own.
  std::string paragraphs, paragraphs_html;
  for (int i = 0; i < 20000; ++i) {
    paragraphs += "Paragraph *" + std::to_string(i) + "*\n\n";
    paragraphs_html += "<p>Paragraph <em>" + std::to_string(i) + "</em></p>\r\n";
  }
  // The rendering has no line end after its last line, so the last CR LF is cut.
  paragraphs_html.resize(paragraphs_html.size() - 2);
  const std::string line(600 * 1024, 'a');  // one buffer that keeps growing
  // Four spaces before the line make an indented code block, which renders inside pre and code
  // with the line's end as CR LF.
  const std::string code = "    " + line + "\n";
  const std::string code_html = "<pre><code>" + line + "\r\n</code></pre>";
  // Each thread renders every body twice, with the short "x" last, so a body rendered after long
  // ones must come out alone, with nothing of them left over.
  const auto render_all = [&] {
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(RenderMarkdown(paragraphs), paragraphs_html);
      EXPECT_EQ(RenderMarkdown(code), code_html);
      EXPECT_EQ(RenderMarkdown("x"), "<p>x</p>");
    }
  };
  // The same lambda runs on a second thread while this one runs it too, so both render at once.
  std::thread other(render_all);
  render_all();
  other.join();
}

TEST(MarkdownTest, OneLineIsNoArticle) {
  // The empty file, a title with no line end, a title closed by LF, CR LF or a lone CR, and one
  // after a byte-order mark each hold one line only.
  for (std::string_view file : {"", "# Title", "# Title\n", "# Title\r\n", "# Title\r",
                                "\xEF\xBB\xBF# Title\n"})
    EXPECT_FALSE(SplitMarkdownArticle(file).has_value()) << EscapeControls(file);
  // Two line ends make two lines: a title and an empty body.
  const std::optional<MarkdownArticle> article = SplitMarkdownArticle("# Title\r\n\r\n");
  ASSERT_TRUE(article.has_value());
  EXPECT_EQ(article->title, "Title");
  // An empty body renders to the empty string, not to an empty paragraph.
  EXPECT_EQ(RenderMarkdown(article->body), "");
}

TEST(MarkdownTest, Windows1252FileIsConvertedBeforeRendering) {
  const std::optional<MarkdownArticle> article =
      SplitMarkdownArticle("# Caf\xE9\r\n\r\nCr\xE8me br\xFBl\xE9\x65 \x96 *\x80 5*\r\n");
  ASSERT_TRUE(article.has_value());
  // The é byte is not valid UTF-8, so the whole file was read as Windows-1252.
  EXPECT_TRUE(article->fromCp1252);
  EXPECT_EQ(article->title, "Caf\xC3\xA9");
  // The cut of 8 below counts C, r, è, m, e, the space, b and r: eight characters but nine bytes,
  // since the converted è takes two.
  const std::string html = RenderMarkdown(article->body);
  EXPECT_EQ(html, "<p>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xE2\x80\x93 <em>\xE2\x82\xAC 5</em></p>");
  // Cut in characters, not bytes.
  EXPECT_EQ(MarkdownSnippet(html, 8), "Cr\xC3\xA8me br . . .");

  // A byte-order mark before Windows-1252 text is no part of the title.
  const std::optional<MarkdownArticle> marked = SplitMarkdownArticle("\xEF\xBB\xBFT\xE9\n\nx");
  ASSERT_TRUE(marked.has_value());
  // The byte-order mark does not make the file count as UTF-8: the é after it still sets
  // fromCp1252, and the mark is dropped, not converted.
  EXPECT_TRUE(marked->fromCp1252);
  EXPECT_EQ(marked->title, "T\xC3\xA9");
}

// Cut 6 on "Fish &amp; chips" counts F, i, s, h, the space and &amp; as six; cut 5 stops after the
// space, which stays, so two spaces come before ". . .".
TEST(MarkdownTest, SnippetCutsWholeCharactersAndEntities) {
  // Between blocks, tags and runs of CR LF, tabs and spaces become one space, and space at either
  // end goes, so "  b  " gives "b"; a cut of zero or less leaves only ". . .".
  const struct {
    std::string_view html;
    int cut;
    std::string_view snippet;
  } cases[] = {
      {"<p>Fish &amp; chips</p>", 6, "Fish &amp; . . ."},
      {"<p>Fish &amp; chips</p>", 5, "Fish  . . ."},
      {"<p>&#233;t&eacute;</p>", 2, "&#233;t . . ."},
      {"<p>a & b</p>", 3, "a & . . ."},           // a lone "&" is one character
      {"<p>a &amp b</p>", 4, "a &a . . ."},       // so is one without ";"
      {"<p>\xF0\x9F\x98\x80\xC3\xA9z</p>", 2, "\xF0\x9F\x98\x80\xC3\xA9 . . ."},
      {"<p>one</p>\r\n<p>two</p>", 97, "one two"},
      {"<ul>\r\n<li>a</li>\r\n</ul>\r\n\r\n\t<p>  b  </p>", 97, "a b"},
      {"<p>short</p>", 0, ". . ."},
      {"<p>short</p>", -5, ". . ."},
      {"<p>caf\xE9</p>", 4, "caf\xC3\xA9"},  // not UTF-8: read as Windows-1252
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarkdownSnippet(c.html, c.cut), c.snippet) << c.html << " cut " << c.cut;

  // A long page: only its start counts, however many tags come first.
  std::string words, html;
  // Each word is w, é, r, d, a digit and a space: six characters in seven bytes. 2000 of them,
  // less the last space, make 11999 characters, so cuts of 11999, 12000 and 20000 keep all of it
  // with no " . . .".
  for (int i = 0; i < 2000; ++i) words += "w\xC3\xA9rd" + std::to_string(i % 10) + " ";
  words.pop_back();
  // 3000 opening tags, each with its CR LF, come before any text and must not use up the cut.
  for (int i = 0; i < 3000; ++i) html += "<div class=\"wrap\">\r\n";
  html += "<p>" + words + "</p>\r\n";
  for (int cut : {1, 97, 897, 11999, 12000, 20000}) {
    // The expected text is words cut at the length CharacterPrefix gives for cut characters; " . .
    // ." follows only when that leaves part of words out.
    const std::string shown = words.substr(0, CharacterPrefix(words, static_cast<std::size_t>(cut)));
    EXPECT_EQ(MarkdownSnippet(html, cut), shown + (shown.size() < words.size() ? " . . ." : ""))
        << cut;
  }
}

}  // namespace
}  // namespace bm
