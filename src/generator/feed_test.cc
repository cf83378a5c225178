/*
 * Tests the Atom feed: HtmlTitle and XmlText on their own, then AtomFeed through outside tools.
 * FeedToolsTest builds SiteEntry lists with dates from Day or ArticleDate. Check writes the feed
 * and a JSON account of what it should hold into a temporary folder, then runs xmllint and a
 * Python script that uses feedparser. Expected links and dates come from PageUrl and Rfc3339Text,
 * so the test compares them in the form the feed writes them. Tests skip when Python's feedparser
 * or xmllint is missing.
 */
#include "generator/feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "generator/site_address.h"
#include "generator/xml_text.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "workspace/text.h"

namespace bm {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

constexpr const char* kHome = "https://example.com/blog/index.html";
constexpr const char* kFolder = "https://example.com/blog/";

// Midnight UTC of a calendar day as an ArticleTime. For example, Day(2025, 1, 1) comes back from
// Rfc3339Text as "2025-01-01T00:00:00Z".
ArticleTime Day(int year, unsigned month, unsigned day) {
  return ArticleTime(std::chrono::sys_days(
      std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                  std::chrono::day(day))));
}

// Tag case and attributes are ignored, white space collapses, and inner tags drop while entities
// stay. "<titles>" is not a title. An empty first title gives nothing even when a second title
// follows.
TEST(FeedTest, PageTitleIsTheTextOfTheTitleElement) {
  const struct {
    std::string_view page;
    std::optional<std::string> title;
  } cases[] = {
      {"<html><head><title>Canal Walks</title></head>", "Canal Walks"},
      {"<HEAD><TITLE lang=\"en\">\r\n  Canal\r\n\tWalks  </Title>", "Canal Walks"},
      {"<title>Tom &amp; Jerry&#8217;s <b>Blog</b></title>", "Tom &amp; Jerry&#8217;s Blog"},
      {"<titles>no</titles><title>yes</title>", "yes"},
      {"<title>%URL% site</title>", "%URL% site"},
      {"<title>   </title>", std::nullopt},
      {"<title></title><title>second</title>", std::nullopt},
      {"<title>never closed", std::nullopt},
      {"<title", std::nullopt},
      {"<h1>No title</h1>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlTitle(c.page), c.title) << c.page;
}

// These cases cover several rules. "]]>" loses its '>'. Control bytes other than tab, CR and LF
// drop, but DEL stays. U+FFFE and U+FFFF drop while U+FFFD stays. Bytes that are not UTF-8 read as
// Windows-1252 (0xE9 as é, 0x80 as €), and the flag forces that reading even on valid UTF-8.
TEST(FeedTest, XmlTextIsAlwaysWellFormedUtf8) {
  const struct {
    std::string_view text;
    bool cp1252;
    std::string_view xml;
  } cases[] = {
      {"Fish & Chips <b>\"x\" 'y'</b> ]]>", false,
       "Fish &amp; Chips &lt;b&gt;&quot;x&quot; &apos;y&apos;&lt;/b&gt; ]]&gt;"},
      {"a\0b\x01\x08\x0B\x0C\x1F\x7F\tc\r\nd"sv, false, "ab\x7F\tc\r\nd"},
      {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c\xEF\xBF\xBD", false, "abc\xEF\xBF\xBD"},
      {"caf\xE9 \x80", false, "caf\xC3\xA9 \xE2\x82\xAC"},      // not UTF-8: Windows-1252
      {"\xC3\xA9", true, "\xC3\x83\xC2\xA9"},                  // flagged: Windows-1252
      {"\xF0\x9F\x98\x80", false, "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.text, c.cp1252), c.xml) << EscapeControls(c.text);
  // HtmlEscaped leaves double quotes as they are, unlike XmlText.
  EXPECT_EQ(HtmlEscaped("a&b<c>d\"e"), "a&amp;b&lt;c&gt;d\"e");
}

// What the feed should give back, as the checking script reads it (JSON).
struct ExpectedEntry {
  std::string title, link, updated;
  std::optional<std::string> summary, content;
};

std::string Json(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// null tells the script that the entry must have no summary or content at all.
std::string JsonOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : "null";
}

// A text as an XML parser gives it back: CR LF and lone CR read as LF.
std::string AsParsed(std::string_view text) {
  // CR LF is replaced before lone CR. In the other order, "a\r\nb" would give two line feeds
  // instead of one.
  return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
}

class FeedToolsTest : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp skips the test body too, so the tests need no checks of their own.
  void SetUp() override {
    python_ = testing::PythonWithFeedparser();
    if (python_.empty())
      GTEST_SKIP() << "python3-feedparser is not installed (make test installs it)";
    if (!testing::HasXmllint()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
  }

  // Checks `feed` with xmllint and with feedparser and the standard XML
  // parser (tests/feeds/check_feed.py) against the title, date and entries
  // it should hold.
  void Check(const std::string& feed, std::string_view title, std::string_view updated,
             const std::vector<ExpectedEntry>& entries) {
    // The feed's id and its self link are both feed.xml beside the pages. The alternate link is
    // the home page itself.
    const std::string self = std::string(kFolder) + "feed.xml";
    std::string json = "{\"title\": " + Json(title) + ", \"id\": " + Json(self) +
                       ", \"self\": " + Json(self) + ", \"alternate\": " + Json(kHome) +
                       ", \"updated\": " + Json(updated) + ", \"entries\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ExpectedEntry& e = entries[i];
      // Each entry's id is expected to equal its link. Texts go through AsParsed because the
      // parser hands back line feeds only.
      json += (i ? ", " : "") + "{\"title\": "s + Json(AsParsed(e.title)) +
              ", \"link\": " + Json(e.link) + ", \"id\": " + Json(e.link) +
              ", \"updated\": " + Json(e.updated) + ", \"summary\": " +
              JsonOrNull(e.summary ? std::optional(AsParsed(*e.summary)) : std::nullopt) +
              ", \"content\": " +
              JsonOrNull(e.content ? std::optional(AsParsed(*e.content)) : std::nullopt) + "}";
    }
    json += "]}";
    dir_.Write("feed.xml", feed);
    dir_.Write("expected.json", json);

    // --noout prints nothing for a well-formed file. A parse error gives a nonzero exit, and the
    // tool's output goes into the failure message.
    const testing::ToolResult lint =
        testing::RunTool("xmllint --noout " + testing::ShellQuoted(dir_ / "feed.xml"));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    const testing::ToolResult check = testing::RunTool(
        python_ + " " + testing::ShellQuoted(BRINDLEMARK_SOURCE_DIR "/tests/feeds/check_feed.py") +
        " " + testing::ShellQuoted(dir_ / "feed.xml") + " " +
        testing::ShellQuoted(dir_ / "expected.json"));
    EXPECT_EQ(check.exitCode, 0) << check.output;
  }

  std::string python_;
  testing::TempDir dir_;
};

TEST_F(FeedToolsTest, HostileTitlesAndBodiesComeBackExactly) {
  std::string long_title;
  while (long_title.size() < 10 * 1024) long_title += "Long & <i>winding</i> \"road\" ]]> ";
  // Each row gives inputs and what a parser should read back. In the control-characters row, BEL,
  // ESC and NUL vanish and DEL stays. The wanted body keeps its CR because Check turns CRs into
  // LFs before comparing.
  const struct {
    const char* what;
    std::string title, body;
    std::optional<std::string> snippet;
    bool cp1252;
    std::string wantTitle, wantBody;
    std::optional<std::string> wantSnippet;
  } cases[] = {
      {"ampersands", "Fish & Chips &amp; peas", "<p>Salt &amp; vinegar & more</p>",
       "Salt &amp; vinegar & more. . .", false, "Fish & Chips &amp; peas",
       "<p>Salt &amp; vinegar & more</p>", "Salt &amp; vinegar & more. . ."},
      {"mark-up", "a < b <script>alert(1)</script>", "x < y <br>\r\nz", "x < y z. . .", false,
       "a < b <script>alert(1)</script>", "x < y <br>\r\nz", "x < y z. . ."},
      {"CDATA ends", "]]> and <![CDATA[", "<![CDATA[ x ]]>", std::nullopt, false,
       "]]> and <![CDATA[", "<![CDATA[ x ]]>", std::nullopt},
      {"quotes", "\"Double\" and 'single'", "<a href=\"x.html\" title='y'>q</a>", "q. . .", false,
       "\"Double\" and 'single'", "<a href=\"x.html\" title='y'>q</a>", "q. . ."},
      {"control characters", "Bell\x07 esc\x1B[1m nul\0 del\x7F"s, "tab\tLF\nCRLF\r\nCR\rFF\x0CVT\x0B",
       "\x01\x02snip", false, "Bell esc[1m nul del\x7F", "tab\tLF\nCRLF\r\nCR\rFFVT", "snip"},
      {"Windows-1252", "Caf\xE9 \x80 \x96 \x93q\x94", "<p>Cr\xE8me br\xFBl\xE9\x65</p>",
       "Cr\xE8me. . .", true, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D",
       "<p>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65</p>", "Cr\xC3\xA8me. . ."},
      {"Windows-1252 found by the bytes", "na\xEFve", "ok", std::nullopt, false, "na\xC3\xAFve",
       "ok", std::nullopt},
      {"Windows-1252 that looks like UTF-8", "\xC3\xA9", "x", std::nullopt, true,
       "\xC3\x83\xC2\xA9", "x", std::nullopt},
      {"Windows-1252's undefined bytes", "x\x81y\x9D", "x", std::nullopt, true,
       "x\xC2\x81y\xC2\x9D", "x", std::nullopt},
      {"emoji", "Canal \xF0\x9F\x98\x80 walk", "<p>\xF0\x9F\x9A\xA3</p>", "\xF0\x9F\x9A\xA3. . .",
       false, "Canal \xF0\x9F\x98\x80 walk", "<p>\xF0\x9F\x9A\xA3</p>", "\xF0\x9F\x9A\xA3. . ."},
      {"non-characters", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c", "\xEF\xBF\xBD", std::nullopt, false,
       "abc", "\xEF\xBF\xBD", std::nullopt},
      {"10 KB title", long_title, "x", std::nullopt, false, long_title, "x", std::nullopt},
      {"empty title", "", "x", std::nullopt, false, "", "x", std::nullopt},
  };

  std::vector<SiteEntry> entries;
  std::vector<ExpectedEntry> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // Each row is one day later than the row before, so the last row is the newest and leads the
    // full feed.
    const ArticleTime date = Day(2026, 1, 1) + std::chrono::days(i);
    const std::string page = "page " + std::to_string(i) + ".html";
    entries.push_back({c.title, "a" + std::to_string(i) + ".txt", page, date, c.snippet, c.body,
                       c.cp1252});
    // Newest first: the table from its end.
    expected.insert(expected.begin(),
                    {c.wantTitle, PageUrl(kFolder, page), Rfc3339Text(date), c.wantSnippet,
                     c.wantBody});
    // Each alone too, so a failure names its row.
    Check(AtomFeed(kHome, "One", std::span(entries).last(1)), "One", Rfc3339Text(date),
          {expected.front()});
  }
  // This entry has neither snippet nor body and is the oldest, so it comes last. The feed's
  // updated stays at the newest row: 2026-01-01 plus 12 days for the 13 rows.
  entries.push_back({"Only a title", "z.txt", "z.html", Day(2025, 1, 1), std::nullopt,
                     std::nullopt, false});
  expected.push_back({"Only a title", PageUrl(kFolder, "z.html"), "2025-01-01T00:00:00Z",
                      std::nullopt, std::nullopt});
  Check(AtomFeed(kHome, "Tom &amp; Jerry", entries), "Tom &amp; Jerry",
        Rfc3339Text(Day(2026, 1, 1) + std::chrono::days(std::size(cases) - 1)), expected);
}

// There are 56 dated posts plus 4 more, which makes 60, and only 50 fit. The three entries from
// 2026-12-13 share a date. The undated entry's file time is later that day, so it leads.
TEST_F(FeedToolsTest, NewestFiftyByDateThenFileName) {
  std::vector<SiteEntry> entries;
  auto add = [&entries](const std::string& name, ArticleTime date) {
    entries.push_back({"Title of " + name, name, name + ".html", date, std::nullopt,
                       "<p>" + name + "</p>", false});
  };
  // Sixty dated by name over 2025, three on one day, one by its
  // modification time later that day; given in no particular order.
  for (int i = 0; i < 56; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "2025-%02d-%02d-post.txt", i % 12 + 1, i / 12 + 1);
    add(name, ArticleDate(name, 0));
  }
  for (const char* name : {"2026-12-13-b.md", "2026-12-13-a.txt", "2026-12-13-A.txt"})
    add(name, ArticleDate(name, 0));
  add("undated.txt", ArticleDate("undated.txt", 1797170602));  // 2026-12-13T14:03:22Z
  // Reversing from position 10 on leaves the input neither sorted nor fully reversed.
  std::reverse(entries.begin() + 10, entries.end());

  std::vector<ExpectedEntry> expected;
  // On equal dates the smaller file name comes first by bytes: "A" (0x41) before "a" before "b".
  // The three dated names were added with time 0 but are expected here with 1797170602, so their
  // date must come from the name alone.
  for (const char* name : {"undated.txt", "2026-12-13-A.txt", "2026-12-13-a.txt", "2026-12-13-b.md"})
    expected.push_back({std::string("Title of ") + name, PageUrl(kFolder, name + ".html"s),
                        Rfc3339Text(ArticleDate(name, 1797170602)), std::nullopt,
                        "<p>" + std::string(name) + "</p>"});
  // The 2025 names sort by date as they sort by bytes.
  std::vector<std::string> older;
  for (const SiteEntry& entry : entries)
    if (entry.fileName.starts_with("2025-")) older.push_back(entry.fileName);
  // Reverse iterators sort the names descending, newest first, since the YYYY-MM-DD names sort as
  // dates.
  std::sort(older.rbegin(), older.rend());
  for (const std::string& name : older) {
    // 4 entries from 2026 plus 46 from 2025 make the 50. The 10 oldest 2025 posts drop out.
    if (expected.size() == kFeedEntryLimit) break;
    expected.push_back({"Title of " + name, PageUrl(kFolder, name + ".html"),
                        Rfc3339Text(ArticleDate(name, 0)), std::nullopt, "<p>" + name + "</p>"});
  }
  ASSERT_EQ(expected.size(), kFeedEntryLimit);
  const std::string feed = AtomFeed(kHome, std::nullopt, entries);
  // Without a page title the host names the feed.
  Check(feed, "example.com", "2026-12-13T14:03:22Z", expected);

  // The order the run gave them in does not matter.
  std::reverse(entries.begin(), entries.end());
  // Reversed input gives the same bytes. The order given only matters when a page name repeats.
  EXPECT_EQ(AtomFeed(kHome, std::nullopt, entries), feed);

  // Chosen by their dates and names alone, the fifty give the same feed.
  std::vector<SiteEntry> chosen, light = entries;
  // light has no bodies, yet its positions index into entries, which still has them. This shows
  // that NewestEntries needs no texts.
  for (SiteEntry& entry : light) entry.body.reset();
  for (std::size_t i : NewestEntries(light)) chosen.push_back(entries[i]);
  EXPECT_EQ(AtomFeed(kHome, std::nullopt, chosen), feed);
}

// same.html's later entry ("Second", 2026-01-01) replaces "First". The feed's updated therefore
// becomes Other's 2026-02-01 rather than March, and Other comes before Second.
TEST_F(FeedToolsTest, APageGivenTwiceKeepsItsLaterArticle) {
  const std::vector<SiteEntry> entries = {
      {"First", "a.txt", "same.html", Day(2026, 3, 1), std::nullopt, "<p>first</p>", false},
      {"Other", "b.txt", "other.html", Day(2026, 2, 1), std::nullopt, "<p>other</p>", false},
      {"Second", "c.txt", "same.html", Day(2026, 1, 1), std::nullopt, "<p>second</p>", false},
  };
  Check(AtomFeed(kHome, "Site", entries), "Site", "2026-02-01T00:00:00Z",
        {{"Other", PageUrl(kFolder, "other.html"), "2026-02-01T00:00:00Z", std::nullopt,
          "<p>other</p>"},
         {"Second", PageUrl(kFolder, "same.html"), "2026-01-01T00:00:00Z", std::nullopt,
          "<p>second</p>"}});
}

// feedparser resolves the relative src and href against the feed's xml:base. They should come back
// as absolute addresses under kFolder.
TEST_F(FeedToolsTest, RelativeLinksOfAnEntryLeadWhereTheyDoOnItsPage) {
  // The pages sit in the site's folder, so the feed's base is theirs.
  const std::vector<SiteEntry> entries = {
      {"Photo", "p.md", "photo.html", Day(2026, 3, 1), std::nullopt,
       "<p><img src=\"img/pic3.png\" alt=\"a picture\"> <a href=\"files/r.pdf\">r</a></p>",
       false},
  };
  dir_.Write("feed.xml", AtomFeed(kHome, "Site", entries));
  // The Python one-liner prints the first entry's content after feedparser has resolved its links.
  const testing::ToolResult read = testing::RunTool(
      python_ + " -c 'import sys, feedparser; e = feedparser.parse(sys.argv[1]).entries[0]; "
                "print(e.content[0].value)' " +
      testing::ShellQuoted(dir_ / "feed.xml"));
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_NE(read.output.find("src=\"https://example.com/blog/img/pic3.png\""), std::string::npos)
      << read.output;
  EXPECT_NE(read.output.find("href=\"https://example.com/blog/files/r.pdf\""), std::string::npos)
      << read.output;
}

TEST_F(FeedToolsTest, AnEmptySiteStillGivesAValidFeed) {
  // With no entries, the feed's updated falls back to 1970-01-01 and the entry list is empty.
  Check(AtomFeed(kHome, "Site", {}), "Site", "1970-01-01T00:00:00Z", {});
}

}  // namespace
}  // namespace bm
