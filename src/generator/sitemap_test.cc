/*
 * Tests Sitemap. One test checks the exact bytes of a single-file sitemap and another checks
 * splitting by address count and by byte size. The schema tests write each file to a temporary
 * folder and run xmllint against the protocol's XSD, and they are skipped when xmllint is not
 * installed. Day, Page and Listed build dated entries and read the addresses and dates back out of
 * the XML.
 */
#include "generator/sitemap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "generator/site_address.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"

namespace bm {
namespace {

constexpr const char* kHome = "http://example.com/blog/";

ArticleTime Day(int year, unsigned month, unsigned day) {
  return ArticleTime(std::chrono::sys_days(
      std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                  std::chrono::day(day))));
}

SiteEntry Page(std::string name, ArticleTime date) {
  // Page name + ".html" gives the sitemap's page name; only the name and date vary between test
  // entries.
  return {"Title", name + ".txt", name + ".html", date, std::nullopt, std::nullopt, false};
}

// The <loc> and <lastmod> texts of a sitemap file, in order: "LOC LASTMOD"
// or "LOC" alone.
std::vector<std::string> Listed(const std::string& xml) {
  // Matches the exact layout Element writes: a newline after </loc> and four spaces before an
  // optional lastmod.
  static const std::regex element(
      "<loc>([^<]*)</loc>\n(?:    <lastmod>([^<]*)</lastmod>\n)?");
  std::vector<std::string> listed;
  for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it)
    listed.push_back((*it)[1].str() + ((*it)[2].matched ? " " + (*it)[2].str() : ""));
  return listed;
}

// The second "b" takes the place of the first, so fish & chips comes before b. The index page's
// lastmod is the year-later date shared by the index-named entry and the over-long one. The
// index-named entry is removed before the newest date is found, so the date comes from the
// over-long page, which still counts toward the newest date even though its address is dropped.
TEST(SitemapTest, ListsTheIndexPageAndEveryArticlePage) {
  const std::vector<SiteEntry> entries = {
      Page("b", Day(2026, 3, 1)),
      Page("fish & chips", Day(2026, 12, 13)),
      Page("b", Day(2026, 1, 1)),       // the same page again: the later article's
      Page("index", Day(2027, 1, 1)),   // the index page's name: the index page wins
      Page(std::string(kSitemapUrlLength, 'x'), Day(2027, 1, 1)),  // too long an address
  };
  const std::vector<SiteFile> files = Sitemap(kHome, "index.html", entries);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "sitemap.xml");
  // The space in the name becomes %20 in the address and the ampersand becomes &amp; through the
  // XML escaping.
  EXPECT_EQ(files[0].bytes,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
            "  <url>\n"
            "    <loc>http://example.com/blog/index.html</loc>\n"
            "    <lastmod>2027-01-01T00:00:00Z</lastmod>\n"
            "  </url>\n"
            "  <url>\n"
            "    <loc>http://example.com/blog/fish%20&amp;%20chips.html</loc>\n"
            "    <lastmod>2026-12-13T00:00:00Z</lastmod>\n"
            "  </url>\n"
            "  <url>\n"
            "    <loc>http://example.com/blog/b.html</loc>\n"
            "    <lastmod>2026-01-01T00:00:00Z</lastmod>\n"
            "  </url>\n"
            "</urlset>\n");

  // Without articles the index page stands alone, undated.
  EXPECT_EQ(Listed(Sitemap("https://example.com", "index.htm", {})[0].bytes),
            std::vector<std::string>{"https://example.com/index.htm"});
}

// Seven pages plus the index make eight addresses; with at most three per part they split 3, 3, 2
// into three parts plus the index. Moving p2's date later makes part 1 and the index page share
// p2's date. The byte limit of 1 << 20 is never reached.
TEST(SitemapTest, BeyondItsLimitsTheSitemapIsSplitIntoParts) {
  std::vector<SiteEntry> entries;
  for (unsigned day = 1; day <= 7; ++day) entries.push_back(Page("p" + std::to_string(day), Day(2026, 5, day)));
  entries[1].date = Day(2026, 6, 1);  // the newest is not the last

  const std::vector<SiteFile> files = Sitemap(kHome, "index.html", entries, {3, 1 << 20});
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "sitemap.xml");
  EXPECT_NE(files[0].bytes.find("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"),
            std::string::npos);
  EXPECT_EQ(Listed(files[0].bytes),
            (std::vector<std::string>{
                "http://example.com/blog/sitemap-1.xml 2026-06-01T00:00:00Z",
                "http://example.com/blog/sitemap-2.xml 2026-05-05T00:00:00Z",
                "http://example.com/blog/sitemap-3.xml 2026-05-07T00:00:00Z"}));
  EXPECT_EQ(files[1].name, "sitemap-1.xml");
  EXPECT_EQ(Listed(files[1].bytes),
            (std::vector<std::string>{"http://example.com/blog/index.html 2026-06-01T00:00:00Z",
                                      "http://example.com/blog/p1.html 2026-05-01T00:00:00Z",
                                      "http://example.com/blog/p2.html 2026-06-01T00:00:00Z"}));
  EXPECT_EQ(files[2].name, "sitemap-2.xml");
  EXPECT_EQ(Listed(files[2].bytes).size(), 3u);
  EXPECT_EQ(files[3].name, "sitemap-3.xml");
  EXPECT_EQ(Listed(files[3].bytes),
            (std::vector<std::string>{"http://example.com/blog/p6.html 2026-05-06T00:00:00Z",
                                      "http://example.com/blog/p7.html 2026-05-07T00:00:00Z"}));

  // The size in bytes splits it too; no part exceeds it.
  const std::size_t limit = Sitemap(kHome, "index.html", std::span(entries).first(2))[0].bytes.size();
  const std::vector<SiteFile> by_size = Sitemap(kHome, "index.html", entries, {50000, limit});
  ASSERT_EQ(by_size.size(), 4u);  // three parts
  for (std::size_t i = 1; i < by_size.size(); ++i) EXPECT_LE(by_size[i].bytes.size(), limit);
  EXPECT_EQ(Listed(by_size[3].bytes).size(), 2u);
}

class SitemapToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping keeps the suite passing on machines without the tool rather than failing there.
    if (!testing::HasXmllint()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
  }

  // Writes the files and checks each against the protocol's schema.
  void CheckAgainstSchema(const std::vector<SiteFile>& files) {
    for (const SiteFile& file : files) {
      dir_.Write(file.name, file.bytes);
      // Both paths are shell-quoted because the command goes through a shell; a zero exit code
      // means the file is valid against the schema.
      const testing::ToolResult lint = testing::RunTool(
          "xmllint --noout --schema " +
          testing::ShellQuoted(BRINDLEMARK_SOURCE_DIR "/tests/feeds/sitemap.xsd") + " " +
          testing::ShellQuoted(dir_ / file.name));
      EXPECT_EQ(lint.exitCode, 0) << file.name << ": " << lint.output;
    }
  }

  testing::TempDir dir_;
};

TEST_F(SitemapToolsTest, OneFileFollowsTheProtocol) {
  // The first name mixes multibyte bytes, an ampersand and angle brackets to exercise the address
  // encoding and XML escaping together.
  std::vector<SiteEntry> entries = {Page("caf\xC3\xA9 & <b>", Day(2026, 12, 13)),
                                    Page("plain", ArticleDate("plain.txt", 1797170602))};
  // The home address carries a user, port, tilde and query, and the index name is mixed case, so
  // the schema sees what SiteFolderUrl and PageUrl make of them.
  CheckAgainstSchema(Sitemap("https://user@example.com:8080/~me/index.html?x=1&y=2", "index.HTML",
                             entries));
  CheckAgainstSchema(Sitemap(kHome, "index.html", {}));
}

// A site of 50,000 articles has 50,001 pages: one more than a sitemap may
// list.
TEST_F(SitemapToolsTest, FiftyThousandAndOnePagesSplitIntoTwoParts) {
  std::vector<SiteEntry> entries;
  entries.reserve(50000);
  // Dates cycle through 3000 days, so many pages share a date and the parts' newest dates are not
  // in list order.
  for (int i = 0; i < 50000; ++i)
    entries.push_back(Page("article-" + std::to_string(i), Day(2020, 1, 1) + std::chrono::days(i % 3000)));
  const std::vector<SiteFile> files = Sitemap(kHome, "index.html", entries);
  ASSERT_EQ(files.size(), 3u);
  // The index lists two parts: the first is full at 50,000 addresses, and the second holds what is
  // left.
  EXPECT_EQ(Listed(files[0].bytes).size(), 2u);
  std::size_t urls = 0;
  // Counts the opening tags directly because Listed would return 50,000 strings.
  for (std::size_t at = 0; (at = files[1].bytes.find("<url>", at)) != std::string::npos; ++at) ++urls;
  EXPECT_EQ(urls, 50000u);
  // The second part holds only the last article, which is dated 49999 % 3000 = 1999 days after the
  // start.
  EXPECT_EQ(Listed(files[2].bytes),
            std::vector<std::string>{"http://example.com/blog/article-49999.html " +
                                     Rfc3339Text(Day(2020, 1, 1) + std::chrono::days(49999 % 3000))});
  CheckAgainstSchema(files);
}

}  // namespace
}  // namespace bm
