// The feed, the sitemap, the articles' dates and the newest-first index as
// a run makes them: which files it writes, when it leaves them alone and
// when it takes them away.
#include "generator/site_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "generator/generator.h"
#include "generator/run_support.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

// The cache folder handed to the Workspace of each run.
constexpr char kCache[] = "/cache";
// 2025-06-01 00:00:00 UTC and 2024-01-31 23:59:59 UTC.
constexpr std::int64_t kJune2025 = 1748736000LL * 1'000'000'000;
constexpr std::int64_t kJanuary2024 = 1706745599LL * 1'000'000'000;

class SiteFilesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The %FEEDURL% placeholder lets each test check whether an article page links to a feed or
    // not.
    fs_.AddFile("/app/ArticleTemplates/page.html",
                "<title>%ARTICLETITLE%</title><p>%ARTICLEDATE%</p>%ARTICLETEXT%"
                "<link href=\"%FEEDURL%\">");
    // This title is what the feed takes as its own title, as the feedparser check below shows.
    fs_.AddFile("/app/IndexTemplates/index.html",
                "<html><head><title>Canal &amp; Tow Path</title>"
                "<link rel=\"alternate\" href=\"%FEEDURL%\"></head><ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir("/app/out");
    // A time of 0 leaves the file system's own modification time, because Add sets a time only
    // when it is nonzero.
    Add("2026-12-13-walk.txt", "Walk & talk\r\nA walk by the <em>canal</em>.", 0);
    // The name's date is no real day, so this file's set time dates it.
    Add("2026-02-30-bad.txt", "No such day\r\nThe name's date is no day.", kJune2025);
    // No date in the name, and Windows-1252 bytes that are not valid UTF-8, so the feed must
    // convert them.
    Add("plain.txt", "Caf\xE9 cr\xE8me\r\nWindows-1252 text, \x93quoted\x94.", kJanuary2024);
    // A space, not a dash, follows the date in this name.
    Add("2025-06-01 same day.txt", "Same day\r\nDated by its name, as the other by its time.",
        0);
    // The memory file system holds the input folder that the Add calls fill, and the output folder
    // added above.
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    settings_.homePageUrl = "https://example.org/blog/";
    settings_.snippetLength = 1;
    settings_.feedAndSitemap = true;
  }

  void Add(const std::string& name, std::string_view text, std::int64_t modified) {
    fs_.AddFile("/app/in/" + name, text);
    if (modified) fs_.SetModified("/app/in/" + name, modified);
  }

  // The templates are chosen by name from the application folder's template folders.
  RunOutcome Run() {
    return CreateArticlesAndIndex(Workspace(fs_, "/app", kCache), settings_, "page.html",
                                  "index.html");
  }

  std::string Out(const std::string& name) const {
    // A missing file reads as "(missing)", so a failed comparison prints something readable.
    return fs_.Contents("/app/out/" + name).value_or("(missing)");
  }

  std::vector<NoteKind> Notes(const RunOutcome& outcome) const {
    // Only the kinds are kept, so tests compare them as a list and the notes' order counts.
    std::vector<NoteKind> kinds;
    for (const RunNote& note : outcome.notes) kinds.push_back(note.kind);
    return kinds;
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

TEST_F(SiteFilesRunTest, DatesComeFromTheNameOrTheModificationTime) {
  ASSERT_TRUE(Run().completed());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"walk-talk.html", "<p>2026-12-13</p>"},     // the name's date
      {"no-such-day.html", "<p>2025-06-01</p>"},  // 30 February is none: the file's time
      {"cafe-creme.html", "<p>2024-01-31</p>"},    // UTC, one second before midnight
      {"same-day.html", "<p>2025-06-01</p>"},     // a space after the name's date
  };
  // The page names come from the articles' titles, as the run made them.
  for (const auto& [page, date] : cases) EXPECT_NE(Out(page).find(date), std::string::npos) << page;
  EXPECT_NE(Out("walk-talk.html").find("<link href=\"https://example.org/blog/feed.xml\">"),
            std::string::npos);
}

TEST_F(SiteFilesRunTest, NewestFirstOrdersTheIndexByDateThenFileName) {
  settings_.newestFirst = true;
  ASSERT_TRUE(Run().completed());
  const std::string index = Out("index.html");
  const std::size_t walk = index.find("walk-talk.html"), same = index.find("same-day.html"),
                    bad = index.find("no-such-day.html"), cafe = index.find("cafe-creme.html");
  ASSERT_NE(cafe, std::string::npos);
  EXPECT_LT(walk, same);
  EXPECT_LT(same, bad);  // the same time: "2025-06-01 same day.txt" comes first by name
  EXPECT_LT(bad, cafe);
}

TEST_F(SiteFilesRunTest, FeedAndSitemapReadBackWithTheStandardTools) {
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  // The feed and the sitemap must come out without a single note.
  EXPECT_TRUE(outcome.notes.empty());
  const std::string python = testing::PythonWithFeedparser();
  if (python.empty() || !testing::HasXmllint())
    GTEST_SKIP() << "python3-feedparser or xmllint is not installed (make test installs them)";
  testing::TempDir dir;
  for (const char* name : {"feed.xml", "sitemap.xml"}) dir.Write(name, Out(name));
  // The sitemap is checked against its schema; the feed is only checked to be well-formed XML.
  const testing::ToolResult lint = testing::RunTool(
      "xmllint --noout --schema " +
      testing::ShellQuoted(BRINDLEMARK_SOURCE_DIR "/tests/feeds/sitemap.xsd") + " " +
      testing::ShellQuoted(dir / "sitemap.xml") + " && xmllint --noout " +
      testing::ShellQuoted(dir / "feed.xml"));
  EXPECT_EQ(lint.exitCode, 0) << lint.output;

  const testing::ToolResult feed = testing::RunTool(
      python + " -c 'import feedparser, sys\n"
               "d = feedparser.parse(sys.argv[1])\n"
               "print(d.bozo, d.feed.title, d.feed.updated)\n"
               "for e in d.entries: print(e.updated, e.link, e.title, \"|\", e.summary)' " +
      testing::ShellQuoted(dir / "feed.xml"));
  // A false bozo flag means feedparser read the feed cleanly. The entries come newest first, and
  // the Windows-1252 article comes back as UTF-8, curly quotes included.
  EXPECT_EQ(feed.output,
            "False Canal &amp; Tow Path 2026-12-13T00:00:00Z\n"
            "2026-12-13T00:00:00Z https://example.org/blog/walk-talk.html Walk & talk | "
            "A walk by the canal.\n"
            "2025-06-01T00:00:00Z https://example.org/blog/same-day.html Same day | "
            "Dated by its name, as the other by its time.\n"
            "2025-06-01T00:00:00Z https://example.org/blog/no-such-day.html No such day | "
            "The name's date is no day.\n"
            "2024-01-31T23:59:59Z https://example.org/blog/cafe-creme.html Caf\xC3\xA9 "
            "cr\xC3\xA8me | Windows-1252 text, \xE2\x80\x9Cquoted\xE2\x80\x9D.\n");

  const std::string sitemap = Out("sitemap.xml");
  // The index page's lastmod is the newest article's date. An article's lastmod is its own date,
  // down to the second.
  for (const char* loc :
       {"<loc>https://example.org/blog/index.html</loc>\n    <lastmod>2026-12-13T00:00:00Z",
        "<loc>https://example.org/blog/cafe-creme.html</loc>\n    "
        "<lastmod>2024-01-31T23:59:59Z"})
    EXPECT_NE(sitemap.find(loc), std::string::npos) << sitemap;
}

TEST_F(SiteFilesRunTest, AnUnchangedSiteLeavesBothFilesAlone) {
  ASSERT_TRUE(Run().completed());
  const FileInfo feed = fs_.Stat("/app/out/feed.xml"), sitemap = fs_.Stat("/app/out/sitemap.xml");
  const std::string feed_bytes = Out("feed.xml"), sitemap_bytes = Out("sitemap.xml");
  const RunOutcome again = Run();
  ASSERT_TRUE(again.completed());
  EXPECT_EQ(again.filesChanged, 0);
  EXPECT_EQ(Out("feed.xml"), feed_bytes);
  EXPECT_EQ(Out("sitemap.xml"), sitemap_bytes);
  // Equal modification times show that the files were not rewritten, not merely rewritten with the
  // same bytes.
  EXPECT_EQ(fs_.Stat("/app/out/feed.xml").mtimeNs, feed.mtimeNs);
  EXPECT_EQ(fs_.Stat("/app/out/sitemap.xml").mtimeNs, sitemap.mtimeNs);

  // An edited article changes its entry, and the feed is replaced.
  Add("2026-12-13-walk.txt", "Walk & talk\r\nA longer walk.", 0);
  EXPECT_EQ(Run().filesChanged, 3);  // its page, the index page and the feed
  EXPECT_NE(Out("feed.xml").find("A longer walk."), std::string::npos);
}

TEST_F(SiteFilesRunTest, WithoutAnAbsoluteAddressTheRunSaysWhyOnce) {
  // Each URL gives exactly one note, whose reason is the URL as given, no feed, and no feed
  // address in the pages.
  for (const char* url : {"", "example.org", "/blog/", "ftp://example.org/"}) {
    settings_.homePageUrl = url;
    const RunOutcome outcome = Run();
    ASSERT_TRUE(outcome.completed());
    EXPECT_EQ(Notes(outcome), std::vector{NoteKind::kNoFeedAddress}) << url;
    EXPECT_EQ(outcome.notes[0].reason, url);
    EXPECT_FALSE(fs_.Contents("/app/out/feed.xml")) << url;
    EXPECT_EQ(Out("walk-talk.html").find("feed.xml"), std::string::npos) << url;
  }
  settings_.feedAndSitemap = false;
  // With the option off, no address is wanted, so there is nothing to note.
  EXPECT_TRUE(Run().notes.empty());
}

// A typo in the home page URL is not the option turned off: the feed and
// sitemap that stand stay until the address is right again.
TEST_F(SiteFilesRunTest, AWrongAddressKeepsTheFeedThatStands) {
  ASSERT_TRUE(Run().completed());
  const std::string feed = Out("feed.xml");
  const std::string sitemap = Out("sitemap.xml");
  settings_.homePageUrl = "blog.example.org";
  // Two runs show the files survive repeated runs with the wrong address, not just the first.
  for (int run = 0; run < 2; ++run) {
    const RunOutcome outcome = Run();
    ASSERT_TRUE(outcome.completed());
    EXPECT_EQ(Notes(outcome), std::vector{NoteKind::kNoFeedAddress});
    EXPECT_EQ(Out("feed.xml"), feed);
    EXPECT_EQ(Out("sitemap.xml"), sitemap);
  }
  settings_.feedAndSitemap = false;
  // Turning the option off removes both files, with one note for each.
  EXPECT_EQ(Notes(Run()), (std::vector{NoteKind::kSiteFileRemoved, NoteKind::kSiteFileRemoved}));
}

TEST_F(SiteFilesRunTest, TurnedOffTheProgramsOwnFilesGoAndNoOthers) {
  ASSERT_TRUE(Run().completed());
  settings_.feedAndSitemap = false;
  // Kept stale pages are article pages: the feed goes all the same.
  settings_.keepStalePages = true;
  const RunOutcome off = Run();
  EXPECT_EQ(Notes(off), (std::vector{NoteKind::kSiteFileRemoved, NoteKind::kSiteFileRemoved}));
  EXPECT_FALSE(fs_.Contents("/app/out/feed.xml"));
  EXPECT_FALSE(fs_.Contents("/app/out/sitemap.xml"));

  // A feed someone changed since the program wrote it stays.
  settings_.feedAndSitemap = true;
  ASSERT_TRUE(Run().completed());
  fs_.AddFile("/app/out/feed.xml", "my own feed");
  settings_.feedAndSitemap = false;
  // Only one removal is noted, and the feed whose bytes differ from what the program wrote is left
  // in place.
  EXPECT_EQ(Notes(Run()), std::vector{NoteKind::kSiteFileRemoved});
  EXPECT_EQ(Out("feed.xml"), "my own feed");
}

TEST_F(SiteFilesRunTest, AnArticlePageNamedAsTheFeedKeepsItsPlace) {
  // With the "xml" extension, the article "feed.txt" gets the page name "feed.xml", the feed's own
  // name.
  settings_.fileExtension = "xml";
  Add("feed.txt", "Feed\r\nAn article about feeding ducks.", 0);
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(Notes(outcome), std::vector{NoteKind::kSiteFileNameTaken});
  // The article's page holds the name, and the sitemap still lists that page's address.
  EXPECT_NE(Out("feed.xml").find("feeding ducks"), std::string::npos);
  EXPECT_NE(Out("sitemap.xml").find("https://example.org/blog/feed.xml"), std::string::npos);
}

TEST_F(SiteFilesRunTest, AMarkdownEntryCarriesItsRenderedBody) {
  // Being the newest, this entry is the first in the feed.
  Add("2026-12-14-notes.md", "# Notes &amp; *more*\n\nSome *emphasis* and a [link](a.html).\n", 0);
  ASSERT_TRUE(Run().completed());
  const std::string feed = Out("feed.xml");
  // The newest entry comes first: its title as the page shows it, its body
  // rendered, its summary the rendered text.
  const std::size_t entry = feed.find("<entry>");
  ASSERT_NE(entry, std::string::npos);
  // The first entry, from its "<entry>" tag up to its end tag.
  const std::string first = feed.substr(entry, feed.find("</entry>") - entry);
  for (const char* part :
       {"<title type=\"html\">Notes &amp;amp; *more*</title>",
        "<summary type=\"html\">Some emphasis and a link.</summary>",
        "&lt;p&gt;Some &lt;em&gt;emphasis&lt;/em&gt; and a "
        "&lt;a href=&quot;a.html&quot;&gt;link&lt;/a&gt;."})
    EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
}

TEST(PageHeadTest, EndsWithTheFirstTitleEndHoweverThePiecesFall) {
  using Pieces = std::vector<std::string_view>;
  // The result runs through the whole piece in which the "</title" match ends, and the match
  // ignores letter case.
  EXPECT_EQ(PageHead(Pieces{"<title>A</ti", "TLE>", "<ul>", "rest"}), "<title>A</tiTLE>");
  EXPECT_EQ(PageHead(Pieces{"<title>A", "</title><ul>", "rest"}), "<title>A</title><ul>");
  // A match spread over five pieces still ends the head, and the piece after it is not included.
  EXPECT_EQ(PageHead(Pieces{"<", "/", "t", "itle", ">", "x"}), "</title");
  EXPECT_EQ(PageHead(Pieces{"no title", " at all"}), "no title at all");
}

TEST(SiteFileNameTest, FeedSitemapAndItsParts) {
  for (const char* name : {"feed.xml", "sitemap.xml", "sitemap-1.xml", "sitemap-20.xml"})
    EXPECT_TRUE(IsSiteFileName(name)) << name;
  // Rejected: an empty number, a number that is not digits, another extension or name, and a
  // different letter case.
  for (const char* name : {"feed.html", "sitemap-.xml", "sitemap-x.xml", "index.xml", "Feed.xml"})
    EXPECT_FALSE(IsSiteFileName(name)) << name;
}

}  // namespace
}  // namespace bm
