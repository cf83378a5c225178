// Runs over articles with front matter: what each key does to the pages,
// the index and the notes; drafts and posts dated ahead held back; a post
// that waits appearing once its day has come.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "generator/build_record.h"
#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using Files = std::map<std::string, std::string>;
using std::chrono::sys_days;
using namespace std::chrono_literals;

constexpr sys_days kToday = sys_days(std::chrono::year(2026) / 12 / 14);

class FrontMatterRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile("/app/ArticleTemplates/page.html",
                "<h1>%ARTICLETITLE%</h1><time>%ARTICLEDATE%</time>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir("/app/out");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    settings_.snippetLength = 1;
  }

  RunOutcome Run(std::chrono::sys_seconds now = kToday + 12h) {
    RunControl control;
    control.now = now;
    return CreateArticlesAndIndex(Workspace(fs_, "/app", "/cache"), settings_, "page.html",
                                  "index.html", control);
  }

  Files Output() const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/out/")) files[path.substr(9)] = *fs_.Contents(path);
    return files;
  }

  static std::vector<RunNote> NotesOf(const RunOutcome& outcome, NoteKind kind) {
    std::vector<RunNote> notes;
    std::ranges::copy_if(outcome.notes, std::back_inserter(notes),
                         [kind](const RunNote& note) { return note.kind == kind; });
    return notes;
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

TEST_F(FrontMatterRunTest, EachKeyShapesThePageTheIndexAndTheNotes) {
  fs_.AddFile("/app/in/2020-05-05-a.md",
              "---\ntitle: Given *Title*\nslug: The Slug\nsummary: A short summary\n"
              "date: 2026-01-02T23:30:00-02:00\ntags: [Walks, rivers]\nauthor: me\n---\n"
              "Body of a.\n");
  fs_.AddFile("/app/in/b.txt", "---\r\nauthor: me\r\nmood: calm\r\n---\r\nPlain B\r\nbody of b");
  fs_.AddFile("/app/in/c.txt", "No Block\r\nbody of c");
  fs_.AddFile("/app/in/bad.txt", "---\ndraft: maybe\n---\nBad\r\nbody");
  fs_.AddFile("/app/in/draft.txt", "---\ndraft: true\n---\nSecret Draft\r\nsecret body");
  fs_.AddFile("/app/in/later.md", "---\ndate: 2027-01-01\n---\nLater Post\n\nnot yet");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 3);

  const Files out = Output();
  // The block's title, slug and date; its summary is the snippet.
  ASSERT_TRUE(out.contains("the-slug.html")) << ::testing::PrintToString(out);
  EXPECT_NE(out.at("the-slug.html").find("<h1>Given *Title*</h1><time>2026-01-03</time>"),
            std::string::npos)
      << out.at("the-slug.html");
  EXPECT_EQ(out.at("the-slug.html").find("---"), std::string::npos);
  EXPECT_NE(out.at("index.html").find("A short summary"), std::string::npos);
  EXPECT_EQ(out.at("index.html").find("Body of a"), std::string::npos);
  // The rest of an article after its block reads as an article.
  ASSERT_TRUE(out.contains("plain-b.html"));
  EXPECT_NE(out.at("plain-b.html").find("<h1>Plain B</h1>"), std::string::npos);
  EXPECT_TRUE(out.contains("no-block.html"));
  // Nothing of a draft, a post dated ahead or a bad block is anywhere.
  for (const auto& [name, bytes] : out)
    for (const char* hidden : {"Secret", "secret", "Later", "not yet", "Bad"})
      EXPECT_EQ(bytes.find(hidden), std::string::npos) << name << " holds " << hidden;

  const std::vector<RunNote> bad = NotesOf(outcome, NoteKind::kBadFrontMatter);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].path, "/app/in/bad.txt");
  EXPECT_TRUE(bad[0].reason.starts_with("line 2, column 8: ")) << bad[0].reason;
  EXPECT_EQ(NotesOf(outcome, NoteKind::kDraft),
            (std::vector<RunNote>{{NoteKind::kDraft, "/app/in/draft.txt"}}));
  EXPECT_EQ(NotesOf(outcome, NoteKind::kHeldUntil),
            (std::vector<RunNote>{{NoteKind::kHeldUntil, "/app/in/later.md", "2027-01-01"}}));
  // Each unknown key once, whichever articles name it.
  std::vector<std::string> keys;
  for (const RunNote& note : NotesOf(outcome, NoteKind::kUnknownKey)) keys.push_back(note.page);
  EXPECT_EQ(keys, (std::vector<std::string>{"author", "mood"}));

  // A run with nothing changed says the same, from the record.
  const RunOutcome again = Run();
  EXPECT_EQ(again.pagesUpdated, 0);
  EXPECT_EQ(NotesOf(again, NoteKind::kBadFrontMatter), bad);
  EXPECT_EQ(NotesOf(again, NoteKind::kDraft).size(), 1u);
  EXPECT_EQ(NotesOf(again, NoteKind::kUnknownKey).size(), 2u);
  EXPECT_EQ(Output(), out);
}

TEST_F(FrontMatterRunTest, APostDatedAheadWaitsForItsDayOrIsPublishedOnRequest) {
  fs_.AddFile("/app/in/today.txt", "Today\r\nbody");
  fs_.AddFile("/app/in/later.txt",
              "---\ndate: 2026-12-15T08:00:00+01:00\n---\nTomorrow\r\ncomes tomorrow");
  ASSERT_TRUE(Run().completed());
  EXPECT_FALSE(Output().contains("tomorrow.html"));

  // The moment comes (07:00 UTC): the next run publishes it and changes
  // nothing else but the index.
  const Files before = Output();
  EXPECT_TRUE(Run(kToday + 24h + 6h + 59min).completed());
  EXPECT_FALSE(Output().contains("tomorrow.html"));
  const RunOutcome published = Run(kToday + 24h + 7h);
  ASSERT_TRUE(published.completed());
  EXPECT_TRUE(NotesOf(published, NoteKind::kHeldUntil).empty());
  EXPECT_EQ(published.pagesUpdated, 1);
  Files after = Output();
  ASSERT_TRUE(after.contains("tomorrow.html"));
  EXPECT_NE(after.at("index.html").find("tomorrow.html"), std::string::npos);
  after.erase("tomorrow.html");
  after.erase("index.html");
  Files unchanged = before;
  unchanged.erase("index.html");
  EXPECT_EQ(after, unchanged);

  // Publishing future posts takes them at once.
  fs_.AddFile("/app/in/next-year.txt", "---\ndate: 2027-06-01\n---\nNext Year\r\nbody");
  EXPECT_TRUE(Run().completed());
  EXPECT_FALSE(Output().contains("next-year.html"));
  settings_.publishFuture = true;
  EXPECT_TRUE(Run().completed());
  EXPECT_TRUE(Output().contains("next-year.html"));
}

TEST_F(FrontMatterRunTest, APublishedPageThatBecomesADraftIsTakenDownEvenWhenStalePagesAreKept) {
  settings_.keepStalePages = true;
  fs_.AddFile("/app/in/post.txt", "Post\r\nfirst published");
  fs_.AddFile("/app/in/other.txt", "Other\r\nstays");
  ASSERT_TRUE(Run().completed());
  ASSERT_TRUE(Output().contains("post.html"));

  fs_.AddFile("/app/in/post.txt", "---\ndraft: yes\n---\nPost\r\nbeing rewritten");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  const Files out = Output();
  EXPECT_FALSE(out.contains("post.html"));
  EXPECT_EQ(out.at("index.html").find("post.html"), std::string::npos);
  EXPECT_EQ(NotesOf(outcome, NoteKind::kWithdrawnPageRemoved).size(), 1u);

  // Published again: the page comes back under its name.
  fs_.AddFile("/app/in/post.txt", "---\ndraft: no\n---\nPost\r\nrewritten");
  ASSERT_TRUE(Run().completed());
  EXPECT_NE(Output().at("post.html").find("rewritten"), std::string::npos);
}

TEST_F(FrontMatterRunTest, EachTagHasAPageAndAFeedListingExactlyItsArticles) {
  fs_.AddFile("/app/IndexTemplates/index.html",
              "<title>%INDEXTITLE%</title><ul>%INDEXCONTENTS%</ul>");
  const std::string base = "<base href=\"../\">";
  fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1><p>%TAGS%</p>");
  settings_.feedAndSitemap = true;
  settings_.homePageUrl = "https://example.org/blog/index.html";
  fs_.AddFile("/app/in/2026-01-01-a.txt", "---\ntags: [Walks, rivers]\n---\nA\r\nbody a");
  fs_.AddFile("/app/in/2026-01-02-b.txt", "---\ntags: walks\n---\nB\r\nbody b");
  fs_.AddFile("/app/in/2026-01-03-c.md", "---\ntags: [Rivers, Caf\xc3\xa9]\n---\nC\n\nbody c");
  fs_.AddFile("/app/in/2026-01-04-d.txt", "---\ntags: [Walks, Secret]\ndraft: true\n---\nD\r\nd");
  fs_.AddFile("/app/in/2026-01-05-e.txt", "E\r\nno tags");
  ASSERT_TRUE(Run().completed());
  Files out = Output();

  // A tag's page lists its articles, linked from the tags folder, under
  // its first spelling; tags that give one name are one tag.
  const auto listed = [&](const std::string& page) {
    std::vector<std::string> links;
    const std::string& bytes = out.at(page);
    for (std::size_t at = bytes.find("href=\""); at != std::string::npos;
         at = bytes.find("href=\"", at + 1))
      links.push_back(bytes.substr(at + 6, bytes.find('"', at + 6) - at - 6));
    return links;
  };
  ASSERT_TRUE(out.contains("tags/walks.html")) << ::testing::PrintToString(out);
  // Its links go where the index page's go (a template without <head>
  // gets the <base> first).
  EXPECT_EQ(listed("tags/walks.html"),
            (std::vector<std::string>{"../", "a.html", "b.html"}));
  EXPECT_TRUE(out.at("tags/walks.html").starts_with(base + "<title>Walks</title>"));
  EXPECT_EQ(listed("tags/rivers.html"), (std::vector<std::string>{"../", "a.html", "c.html"}));
  EXPECT_TRUE(out.at("tags/cafe.html").starts_with(base + "<title>Caf\xc3\xa9</title>"));
  EXPECT_FALSE(out.contains("tags/secret.html"));
  for (const auto& [name, bytes] : out) EXPECT_EQ(bytes.find("Secret"), std::string::npos) << name;
  // The page of all tags, with their counts; the index page's title is the
  // site's.
  EXPECT_NE(out.at("tags/index.html").find("<a href=\"tags/walks.html\">Walks (2)</a>"),
            std::string::npos)
      << out.at("tags/index.html");
  EXPECT_TRUE(out.at("index.html").starts_with("<title>example.org</title>"));
  // %TAGS% links an article's page to its tags' pages.
  EXPECT_NE(out.at("a.html").find("<p><a href=\"tags/walks.html\" rel=\"tag\">Walks</a>, "
                                   "<a href=\"tags/rivers.html\" rel=\"tag\">rivers</a></p>"),
            std::string::npos)
      << out.at("a.html");
  EXPECT_NE(out.at("e.html").find("<p></p>"), std::string::npos);

  // Each tag's feed reads without complaint and holds its articles.
  const std::string python = testing::PythonWithFeedparser();
  if (!python.empty()) {
    testing::TempDir dir;
    for (const std::string tag : {"walks", "rivers", "cafe"}) {
      ASSERT_TRUE(out.contains("tags/" + tag + ".xml")) << tag;
      dir.Write(tag + ".xml", out.at("tags/" + tag + ".xml"));
      const testing::ToolResult read = testing::RunTool(
          python + " -c 'import sys, feedparser; f = feedparser.parse(sys.argv[1]); "
                   "assert not f.bozo, f.bozo_exception; "
                   "print(\" \".join(sorted(e.link for e in f.entries)))' " +
          testing::ShellQuoted(dir / (tag + ".xml")));
      EXPECT_EQ(read.exitCode, 0) << read.output;
      const std::string want = tag == "walks"    ? "https://example.org/blog/a.html "
                                                   "https://example.org/blog/b.html\n"
                               : tag == "rivers" ? "https://example.org/blog/a.html "
                                                   "https://example.org/blog/c.html\n"
                                                 : "https://example.org/blog/c.html\n";
      EXPECT_EQ(read.output, want) << tag;
    }
  }

  // Retagging one article rewrites its page and the pages of the tags it
  // left and joined; a tag left with no article goes.
  fs_.AddFile("/app/in/2026-01-03-c.md", "---\ntags: [walks]\n---\nC\n\nbody c");
  const RunOutcome retagged = Run();
  ASSERT_TRUE(retagged.completed());
  const Files after = Output();
  EXPECT_FALSE(after.contains("tags/cafe.html"));
  EXPECT_FALSE(after.contains("tags/cafe.xml"));
  EXPECT_EQ(NotesOf(retagged, NoteKind::kListPageRemoved).size(), 2u);
  out = after;
  EXPECT_EQ(listed("tags/walks.html"),
            (std::vector<std::string>{"../", "a.html", "b.html", "c.html"}));
  EXPECT_EQ(listed("tags/rivers.html"), (std::vector<std::string>{"../", "a.html"}));

  // A tag's page is paged as the index is, its pages linked from the
  // output folder; pages no longer needed go.
  fs_.AddFile("/app/IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>%PAGINATION%");
  settings_.pageSize = 1;
  ASSERT_TRUE(Run().completed());
  out = Output();
  ASSERT_TRUE(out.contains("tags/walks-3.html")) << ::testing::PrintToString(out);
  EXPECT_FALSE(out.contains("tags/walks-4.html"));
  std::vector<std::string> on_front = listed("tags/walks.html");
  EXPECT_NE(std::ranges::find(on_front, "tags/walks-2.html"), on_front.end())
      << out.at("tags/walks.html");
  settings_.pageSize = 0;
  ASSERT_TRUE(Run().completed());
  EXPECT_FALSE(Output().contains("tags/walks-2.html"));
}

}  // namespace
}  // namespace bm
