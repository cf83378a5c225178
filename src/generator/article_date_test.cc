/*
 * Checks the article dates against fixed cases: which file names give a date and which do not, and
 * modification times printed as a date and as RFC 3339 text, including a moment before 1970 and
 * the int64 extremes. It also checks the newest-first order, with ties on the same date broken by
 * file name.
 */
#include "generator/article_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bm {
namespace {

// 2026-12-13T14:03:22Z.
constexpr std::int64_t kAfternoon = 1797170602;

TEST(ArticleDateTest, DateFromTheStartOfTheFileName) {
  const struct {
    const char* name;
    // Each case gives a name and the DateText its date must print, or no date at all.
    const char* date;  // nullptr: the name gives none
  } cases[] = {
      {"2026-12-13-canal-walk.txt", "2026-12-13"},
      {"2026-12-13_canal.md", "2026-12-13"},
      {"2026-12-13 canal.txt", "2026-12-13"},
      {"2026-12-13.txt", "2026-12-13"},
      {"2024-02-29-leap.txt", "2024-02-29"},
      {"2000-02-29-leap-century.txt", "2000-02-29"},
      {"0000-01-01-first.txt", "0000-01-01"},
      {"9999-12-31-last.txt", "9999-12-31"},
      {"2026-02-30-no-such-day.txt", nullptr},
      {"2023-02-29-not-leap.txt", nullptr},
      {"1900-02-29-not-leap-century.txt", nullptr},
      {"2026-13-01-month.txt", nullptr},
      {"2026-00-10-month.txt", nullptr},
      {"2026-12-00-day.txt", nullptr},
      {"2026-12-32-day.txt", nullptr},
      {"2026-12-13walk.txt", nullptr},     // nothing between date and name
      {"2026-12-13.draft.txt", nullptr},   // a dot that does not start the extension
      {"2026-12-13", nullptr},             // nothing after the date
      {"2026-1-13-short.txt", nullptr},
      {"26-12-13-short.txt", nullptr},
      {"2026/12/13-slashes.txt", nullptr},
      {"+026-12-13-sign.txt", nullptr},
      {"x2026-12-13-late.txt", nullptr},
      {"canal-walk.txt", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::chrono::sys_days> date = DateFromFileName(c.name);
    if (!c.date) {
      EXPECT_FALSE(date.has_value()) << c.name;
      continue;
    }
    // ASSERT ends the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(date.has_value()) << c.name;
    EXPECT_EQ(DateText(ArticleTime(*date)), c.date) << c.name;
    // A date in the name outweighs the modification time.
    EXPECT_EQ(ArticleDate(c.name, kAfternoon), ArticleTime(*date)) << c.name;
  }
}

TEST(ArticleDateTest, OtherwiseTheModificationTimeInUtc) {
  const struct {
    std::int64_t modified;
    const char* date;
    const char* rfc3339;
  } cases[] = {
      {kAfternoon, "2026-12-13", "2026-12-13T14:03:22Z"},
      {0, "1970-01-01", "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31", "1969-12-31T23:59:59Z"},
      {1709164800, "2024-02-29", "2024-02-29T00:00:00Z"},
      // Beyond four-digit years: the nearest moment that has one.
      {std::numeric_limits<std::int64_t>::max(), "9999-12-31", "9999-12-31T23:59:59Z"},
      {std::numeric_limits<std::int64_t>::min(), "0000-01-01", "0000-01-01T00:00:00Z"},
  };
  // Every case uses a name without a date, so the modification time alone decides.
  for (const auto& c : cases) {
    const ArticleTime time = ArticleDate("canal-walk.txt", c.modified);
    // -1 prints as 1969-12-31T23:59:59 because the day is floored; the int64 extremes are clamped
    // to ±2^40 seconds and then to the first or last second of the four-digit years.
    EXPECT_EQ(DateText(time), c.date) << c.modified;
    EXPECT_EQ(Rfc3339Text(time), c.rfc3339) << c.modified;
  }
  // With a dated name the moment is that day's midnight, whatever `modified` says.
  EXPECT_EQ(Rfc3339Text(ArticleDate("2026-12-13-walk.txt", 0)), "2026-12-13T00:00:00Z");
}

TEST(ArticleDateTest, NewestFirstThenByFileName) {
  struct Article {
    std::string name;
    ArticleTime time;
  };
  std::vector<Article> articles;
  // All articles share 2026-01-01 as their modification time, so the undated names fall behind
  // "2026-01-02-x.txt".
  for (const char* name : {"b.txt", "2026-01-02-x.txt", "A.txt", "2026-12-13-z.md", "a.txt",
                           "2026-12-13-a.txt"})
    articles.push_back({name, ArticleDate(name, 1767225600)});  // 2026-01-01T00:00:00Z
  // NewerFirst gives std::sort the strict ordering it needs.
  std::sort(articles.begin(), articles.end(), [](const Article& a, const Article& b) {
    return NewerFirst(a.time, a.name, b.time, b.name);
  });
  std::vector<std::string> order;
  for (const Article& article : articles) order.push_back(article.name);
  // Same-date articles are ordered by name: "a" before "z" on 2026-12-13, and "A.txt", "a.txt",
  // "b.txt" among the undated, with the capital first where the letters tie without regard to
  // case.
  EXPECT_EQ(order, (std::vector<std::string>{"2026-12-13-a.txt", "2026-12-13-z.md",
                                             "2026-01-02-x.txt", "A.txt", "a.txt", "b.txt"}));
}

}  // namespace
}  // namespace bm
