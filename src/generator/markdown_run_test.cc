// Markdown articles through a whole run: the pages, the index and the notes
// a folder of them gives, beside text articles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using Files = std::map<std::string, std::string>;

// Every placeholder the page template fills sits on its first line, so each expected page in Site
// is that line, a CR LF, the body and one CR LF after it.
constexpr char kTemplate[] =
    "<title>%ARTICLETITLE%</title><meta content=\"%ARTICLEKEYWORD%\"> %ARTICLEDATE%\r\n"
    "%ARTICLETEXT%";
// Each index entry lands between these two lines; Site expects the written index to end in a CR LF
// even though this template does not.
constexpr char kIndexTemplate[] = "<ul>\r\n%INDEXCONTENTS%</ul>";

class MarkdownRunTest : public ::testing::Test {
 protected:
  // The templates sit under /app, the root that Run hands to Workspace, and Run names them by file
  // name only; the input and output folders exist before the first run.
  MarkdownRunTest() {
    fs_.AddFile("/app/ArticleTemplates/page.html", kTemplate);
    fs_.AddFile("/app/IndexTemplates/index.html", kIndexTemplate);
    fs_.AddDir("/app/in");
    fs_.AddDir("/app/out");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    // With this setting the "long" case below keeps 95 x's, a space and one é (97 characters, 98
    // bytes), and leaves the second é and the rest out, hence " . . ." after it.
    settings_.snippetLength = 1;  // cuts 97 characters
  }

  // Not full by default, so each run builds on what earlier runs kept under /cache; the cases
  // below empty /cache for that reason.
  RunOutcome Run(bool full = false) {
    RunControl control;
    control.full = full;
    return CreateArticlesAndIndex(Workspace(fs_, "/app", "/cache"), settings_, "page.html",
                                  "index.html", control);
  }

  // Keys are paths with the 9 characters of "/app/out/" cut off, so the whole output folder, index
  // included, compares at once with a case's Files, and any extra page makes a difference.
  Files Output() const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/out/")) files[path.substr(9)] = *fs_.Contents(path);
    return files;
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

// One page and its index entry, for the cases below.
Files Site(const std::string& name, const std::string& title, const std::string& keyword,
           const std::string& date, const std::string& body, const std::string& snippet) {
  // A file whose name holds no date shows 1970-01-01, and the keyword is the title in lower case;
  // an empty snippet still gets its own "<br>" line in the index.
  return {{name, "<title>" + title + "</title><meta content=\"" + keyword + "\"> " + date +
                     "\r\n" + body + "\r\n"},
          {"index.html", "<ul>\r\n<a href=\"" + name + "\">" + title + "</a><br>\r\n" + snippet +
                             "<br>\r\n</ul>\r\n"}};
}

TEST_F(MarkdownRunTest, FoldersOfMarkdownArticlesGiveTheirPages) {
  // The first five cases share this body: the line ends, a byte-order mark or closing #s make no
  // difference to it.
  const std::string walk_page = "<p>We walked <em>slowly</em> by the canal.</p>";
  // The page name comes from the title, not from the file name: walk.md gives canal-walk.html.
  const Files walk = Site("canal-walk.html", "Canal Walk", "canal walk", "1970-01-01", walk_page,
                          "We walked slowly by the canal.");
  // out always holds index.html, so the pages written are its size less one; a file that gives no
  // page leaves only the empty index, and notes must match in kind, path and order.
  const struct {
    const char* what;
    Files in;
    Files out;
    std::vector<RunNote> notes;
  } cases[] = {
      {"heading title, LF", {{"walk.md", "# Canal Walk\n\nWe walked *slowly* by the canal.\n"}},
       walk, {}},
      {"CR LF", {{"walk.md", "# Canal Walk\r\n\r\nWe walked *slowly* by the canal.\r\n"}}, walk, {}},
      {"lone CR", {{"walk.md", "# Canal Walk\r\rWe walked *slowly* by the canal.\r"}}, walk, {}},
      {"byte-order mark, closing #s",
       {{"walk.md", "\xEF\xBB\xBF## Canal Walk ##\nWe walked *slowly* by the canal."}},
       walk,
       {}},
      {"a title that is no heading stays whole",
       {{"2026-01-18-walk.MD", "Canal Walk\n\nWe walked *slowly* by the canal.\n"}},
       Site("canal-walk.html", "Canal Walk", "canal walk", "2026-01-18", walk_page,
            "We walked slowly by the canal."),
       {}},
      {"a title with # inside",
       {{"c.md", "# C# & F#: Tips\n\nUse `var`.\n"}},
       Site("c-f-tips.html", "C# & F#: Tips", "c# & f#: tips", "1970-01-01",
            "<p>Use <code>var</code>.</p>", "Use var."),
       {}},
      {"lists, code, links, raw HTML, emphasis",
       {{"all.md",
         "# All of It\n\n"
         "- one *two*\n- [three](three.html)\n\n"
         "```\nif (a < b) {}\n```\n\n"
         "<div class=\"note\">kept <b>as is</b></div>\n\n"
         "A **strong** line\nand a soft break.\n"}},
       Site("all-of-it.html", "All of It", "all of it", "1970-01-01",
            "<ul>\r\n<li>one <em>two</em></li>\r\n<li><a href=\"three.html\">three</a></li>\r\n"
            "</ul>\r\n<pre><code>if (a &lt; b) {}\r\n</code></pre>\r\n"
            "<div class=\"note\">kept <b>as is</b></div>\r\n"
            "<p>A <strong>strong</strong> line\r\nand a soft break.</p>",
            "one two three if (a &lt; b) {} kept as is A strong line and a soft break."),
       {{NoteKind::kBrokenLink, "/app/out/all-of-it.html", "three.html"}}},
      {"a long body's snippet is cut on a character",
       {{"long.md", "# Long\n\n" + std::string(95, 'x') + " \xC3\xA9\xC3\xA9 and more\n"}},
       Site("long.html", "Long", "long", "1970-01-01",
            "<p>" + std::string(95, 'x') + " \xC3\xA9\xC3\xA9 and more</p>",
            std::string(95, 'x') + " \xC3\xA9 . . ."),
       {}},
      {"an empty body", {{"e.md", "# Empty\r\n\r\n"}},
       Site("empty.html", "Empty", "empty", "1970-01-01", "", ""),
       {}},
      {"a one-line file",
       {{"one.md", "# Only a title\n"}},
       {{"index.html", "<ul>\r\n</ul>\r\n"}},
       {{NoteKind::kOneLine, "/app/in/one.md"}}},
      {"a file that is no text",
       {{"nul.md", std::string("# Binary\n\0\x01", 11)}},
       {{"index.html", "<ul>\r\n</ul>\r\n"}},
       {{NoteKind::kNotText, "/app/in/nul.md"}}},
      {"Windows-1252 bytes",
       {{"cafe.md", "# Caf\xE9 Cr\xC8me\r\n\r\nCr\xE8me *br\xFBl\xE9\x65* \x96 \x80 5\r\n"}},
       Site("cafe-creme.html", "Caf\xC3\xA9 Cr\xC3\x88me", "caf\xC3\xA9 cr\xC3\xA8me",
            "1970-01-01",
            "<p>Cr\xC3\xA8me <em>br\xC3\xBBl\xC3\xA9\x65</em> \xE2\x80\x93 \xE2\x82\xAC 5</p>",
            "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xE2\x80\x93 \xE2\x82\xAC 5"),
       {{NoteKind::kMarkdownNotUtf8, "/app/in/cafe.md"}}},
  };
  // Each case starts from empty input, output and /cache folders, so no page, note or record of an
  // earlier case carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/in/") || path.starts_with("/app/out/") ||
          path.starts_with("/cache/"))
        fs_.RemoveFile(path, nullptr);
    // Bytes go in as given; nul.md's string was built with an explicit length of 11, which keeps
    // the NUL and the byte after it that a plain literal would cut off.
    for (const auto& [name, bytes] : c.in) fs_.AddFile("/app/in/" + name, bytes);
    // A plain run, yet everything is new to it because /cache was emptied.
    const RunOutcome outcome = Run();
    // ASSERT_TRUE leaves the whole test, not only this case.
    ASSERT_TRUE(outcome.completed());
    EXPECT_EQ(outcome.pagesWritten, static_cast<int>(c.out.size()) - 1);
    EXPECT_EQ(Output(), c.out);
    // In the all.md case the link to three.html leads to no page in the output, hence kBrokenLink;
    // the Windows-1252 case is noted but still gives its page.
    EXPECT_EQ(outcome.notes, c.notes);
  }
}

// A second run takes an unchanged Markdown article, and its note, from the
// build record, and makes the page of a changed one again.
// A Markdown and a text article giving one name each get a page: the first
// in the list keeps the name, the other is numbered.
TEST_F(MarkdownRunTest, TwoKindsGivingOneNameEachGetAPage) {
  // Both files give tea.html; tea.md comes first here, so tea.txt is the one renamed, to
  // tea-2.html.
  fs_.AddFile("/app/in/tea.md", "# Tea\n\n*Green* tea\n");
  // A text article's lines after its title reach the page as written, HTML included; only the .md
  // body passes through Markdown.
  fs_.AddFile("/app/in/tea.txt", "Tea\r\nBlack <em>tea</em>");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  // The note gives the file, the name it got and the name it wanted.
  EXPECT_EQ(outcome.notes, (std::vector<RunNote>{
                               {NoteKind::kPageRenamed, "/app/in/tea.txt", "tea-2.html", "tea.html"}}));
  const Files out = Output();
  EXPECT_NE(out.at("tea.html").find("<em>Green</em>"), std::string::npos);
  EXPECT_NE(out.at("tea-2.html").find("Black <em>tea</em>"), std::string::npos);
}

TEST_F(MarkdownRunTest, TheRecordKeepsMarkdownArticlesAndTheirNotes) {
  fs_.AddFile("/app/in/a.md", "# A\n\nfirst *body*\n");
  // b.md holds a byte that is not valid UTF-8, so the first run notes it; a.md gives no note.
  fs_.AddFile("/app/in/b.md", "# B\r\n\r\nBrand-new caf\xE9\r\n");
  const RunOutcome first = Run();
  ASSERT_TRUE(first.completed());
  const std::vector<RunNote> notes = {{NoteKind::kMarkdownNotUtf8, "/app/in/b.md"}};
  EXPECT_EQ(first.notes, notes);

  std::vector<std::string> read;
  // The hook sees each read under /app/in, so an article taken unchanged from the record leaves
  // read empty.
  fs_.SetBeforeEach([&](MemoryFileSystem::Op op, const std::string& path) {
    if (op == MemoryFileSystem::Op::kRead && path.starts_with("/app/in/")) read.push_back(path);
  });
  const RunOutcome again = Run();
  // Cleared before read is checked, so later runs add nothing to it.
  fs_.SetBeforeEach(nullptr);
  EXPECT_EQ(again.filesChanged, 0);
  EXPECT_EQ(again.notes, notes);
  // read.front() runs only when the check fails, that is when read holds a path, so it never reads
  // an empty vector.
  EXPECT_TRUE(read.empty()) << read.front();

  // Only a.md changes; b.md's note still comes from the record.
  fs_.AddFile("/app/in/a.md", "# A\n\nsecond **body**\n");
  fs_.ForgetRecords();
  const RunOutcome changed = Run();
  EXPECT_EQ(changed.filesChanged, 2);  // the page and the index
  EXPECT_EQ(changed.notes, notes);
  // The new body renders with strong, and the page keeps its date and lower-case keyword.
  EXPECT_EQ(*fs_.Contents("/app/out/a.html"),
            "<title>A</title><meta content=\"a\"> 1970-01-01\r\n"
            "<p>second <strong>body</strong></p>\r\n");
  // A full build must give the same notes and write the same folder, byte for byte, as the
  // incremental runs before it.
  const Files built = Output();
  EXPECT_EQ(Run(/*full=*/true).notes, notes);
  EXPECT_EQ(Output(), built);
}

}  // namespace
}  // namespace bm
