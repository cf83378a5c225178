#include "generator/index_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace bm {
namespace {

using enum PageNumbering;

const ListPageNames kNames("index", "html");

// The pages as "NAME:FIRST+COUNT", front page first.
std::vector<std::string> Described(const ListPages& pages) {
  std::vector<std::string> described;
  for (const ListPage& page : pages.pages())
    described.push_back(page.name + ":" + std::to_string(page.first) + "+" +
                        std::to_string(page.count));
  return described;
}

TEST(ListPagesTest, SplitsEntriesIntoPages) {
  // The places are those of the order the list shows: newest first for
  // kFromOldest, so the oldest entry is the last place.
  const struct {
    std::size_t entries;
    int size;
    PageNumbering numbering;
    std::vector<std::string> pages;
  } cases[] = {
      {10, 0, kFromOldest, {"index.html:0+10"}},
      {10, 0, kFromFront, {"index.html:0+10"}},
      {0, 3, kFromOldest, {"index.html:0+0"}},
      {3, 3, kFromOldest, {"index.html:0+3"}},
      {4, 3, kFromOldest, {"index.html:0+1", "index-1.html:1+3"}},
      {6, 3, kFromOldest, {"index.html:0+3", "index-1.html:3+3"}},
      {7, 3, kFromOldest, {"index.html:0+1", "index-1.html:4+3", "index-2.html:1+3"}},
      {10, 3, kFromOldest,
       {"index.html:0+1", "index-1.html:7+3", "index-2.html:4+3", "index-3.html:1+3"}},
      {3, 1, kFromOldest, {"index.html:0+1", "index-1.html:2+1", "index-2.html:1+1"}},
      {3, 3, kFromFront, {"index.html:0+3"}},
      {6, 3, kFromFront, {"index.html:0+3", "index-2.html:3+3"}},
      {10, 3, kFromFront,
       {"index.html:0+3", "index-2.html:3+3", "index-3.html:6+3", "index-4.html:9+1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.entries << " entries, " << c.size << " a page, "
                 << (c.numbering == kFromOldest ? "from oldest" : "from front"));
    const ListPages pages(c.entries, c.size, c.numbering, kNames);
    EXPECT_EQ(Described(pages), c.pages);
    EXPECT_TRUE(pages.pages().front().front);
  }
}

// Each entry counted from the oldest: the place M - 1 - s of place s.
std::map<std::string, std::set<std::size_t>> OldestFirst(const ListPages& pages,
                                                         std::size_t entries) {
  std::map<std::string, std::set<std::size_t>> held;
  for (const ListPage& page : pages.pages())
    for (std::size_t s = page.first; s < page.first + page.count; ++s)
      held[page.name].insert(entries - 1 - s);
  return held;
}

// What the numbering from the oldest is for: one entry more leaves every
// archive page holding what it held, and at most one page is new, holding
// what the front page held.
TEST(ListPagesTest, FromTheOldestAnArchivePageNeverChangesItsEntries) {
  for (int size = 1; size <= 6; ++size) {
    for (std::size_t m = 0; m <= 40; ++m) {
      SCOPED_TRACE(::testing::Message() << m << " entries, " << size << " a page");
      const ListPages before(m, size, kFromOldest, kNames);
      const ListPages after(m + 1, size, kFromOldest, kNames);
      auto held_before = OldestFirst(before, m);
      auto held_after = OldestFirst(after, m + 1);
      const std::set<std::size_t> front_before = held_before["index.html"];
      held_before.erase("index.html");
      held_after.erase("index.html");
      std::vector<std::string> new_pages;
      for (const auto& [name, held] : held_after) {
        const auto old = held_before.find(name);
        if (old != held_before.end()) {
          EXPECT_EQ(held, old->second) << name;
        } else {
          new_pages.push_back(name);
          EXPECT_EQ(held, front_before) << name << " holds what the front page held";
        }
        EXPECT_EQ(held.size(), static_cast<std::size_t>(size)) << name;
      }
      EXPECT_LE(new_pages.size(), 1u);
      EXPECT_EQ(held_before.size() + new_pages.size(), held_after.size());
    }
  }
}

TEST(ListPagesTest, EveryEntryIsOnExactlyOnePage) {
  for (const PageNumbering numbering : {kFromOldest, kFromFront}) {
    for (int size = 0; size <= 5; ++size) {
      for (std::size_t m = 0; m <= 23; ++m) {
        SCOPED_TRACE(::testing::Message() << m << " entries, " << size << " a page");
        const ListPages pages(m, size, numbering, kNames);
        std::vector<int> seen(m, 0);
        std::set<std::string> names;
        for (const ListPage& page : pages.pages()) {
          EXPECT_TRUE(names.insert(page.name).second) << page.name;
          EXPECT_TRUE(page.count > 0 || m == 0) << page.name;
          for (std::size_t s = page.first; s < page.first + page.count; ++s) ++seen.at(s);
        }
        EXPECT_EQ(seen, std::vector<int>(m, 1));
      }
    }
  }
}

TEST(ListPageNamesTest, NamesAndTheirNumbers) {
  EXPECT_EQ(kNames.front(), "index.html");
  EXPECT_EQ(kNames.Page(12), "index-12.html");
  EXPECT_EQ(ListPageNames("index", "tar.gz").Page(2), "index-2.tar.gz");
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"index-1.html", 1},  {"index-12.html", 12},      {"index-0.html", 0},
      {"index-01.html", 0}, {"index-.html", 0},         {"index-2.htm", 0},
      {"index-2.html.bak", 0}, {"xindex-2.html", 0},    {"index-2x.html", 0},
      {"index--2.html", 0}, {"index-99999999999999.html", 0}, {"index.html", 0},
      {"index-2-2.html", 0}, {"Index-2.html", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(kNames.NumberOf(c.name), c.number) << c.name;
  EXPECT_EQ(ListPageNames("tag-x", "").NumberOf("tag-x-3."), 3);
}

// The names a page's navigation links to, in order.
std::vector<std::string> Links(const std::string& navigation) {
  static const std::regex kHref("href=\"([^\"]*)\"");
  std::vector<std::string> links;
  for (std::sregex_iterator it(navigation.begin(), navigation.end(), kHref), end; it != end; ++it)
    links.push_back((*it)[1]);
  return links;
}

TEST(ListPagesNavigationTest, LinksOfEachPage) {
  // Ten entries, three a page, newest first: archive pages 1 to 3 and the
  // front page, the fourth.
  const ListPages pages(10, 3, kFromOldest, kNames);
  const auto& p = pages.pages();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(pages.Navigation(p[0]),
            "<nav class=\"pagination\">\r\n"
            "<a class=\"older\" href=\"index-3.html\">Older</a>\r\n"
            "<a href=\"index-1.html\">1</a>\r\n"
            "<a href=\"index-2.html\">2</a>\r\n"
            "<a href=\"index-3.html\">3</a>\r\n"
            "<span class=\"current\" aria-current=\"page\">Newest</span>\r\n"
            "</nav>");
  EXPECT_EQ(pages.Navigation(p[1]),
            "<nav class=\"pagination\">\r\n"
            "<span class=\"current\" aria-current=\"page\">1</span>\r\n"
            "<a href=\"index.html\">Newest</a>\r\n"
            "<a class=\"newer\" href=\"index-2.html\">Newer</a>\r\n"
            "</nav>");
  // The newest archive page leads on to the front page.
  EXPECT_EQ(Links(pages.Navigation(p[3])),
            (std::vector<std::string>{"index-2.html", "index-1.html", "index-2.html",
                                      "index.html", "index.html"}));

  const ListPages front_first(10, 3, kFromFront, kNames);
  EXPECT_EQ(front_first.Navigation(front_first.pages()[1]),
            "<nav class=\"pagination\">\r\n"
            "<a class=\"previous\" href=\"index.html\">Previous</a>\r\n"
            "<a href=\"index.html\">1</a>\r\n"
            "<span class=\"current\" aria-current=\"page\">2</span>\r\n"
            "<a href=\"index-3.html\">3</a>\r\n"
            "<a href=\"index-4.html\">4</a>\r\n"
            "<a class=\"next\" href=\"index-3.html\">Next</a>\r\n"
            "</nav>");

  // One page has nothing to lead to.
  for (const ListPages& one :
       {ListPages(3, 3, kFromOldest, kNames), ListPages(5, 0, kFromFront, kNames)})
    EXPECT_EQ(one.Navigation(one.pages()[0]), "");
}

// A long list names the first page and the few near each page, with a gap
// between, and every link leads to a page of the list.
TEST(ListPagesNavigationTest, ALongListNamesOnlyTheNearPages) {
  const ListPages pages(100, 2, kFromOldest, kNames);  // archive pages 1 to 49
  const ListPage& page = pages.pages()[30];            // archive page 30
  ASSERT_EQ(page.number, 30);
  EXPECT_EQ(Links(pages.Navigation(page)),
            (std::vector<std::string>{"index-29.html", "index-1.html", "index-27.html",
                                      "index-28.html", "index-29.html", "index.html",
                                      "index-31.html"}));
  EXPECT_NE(pages.Navigation(page).find("&hellip;"), std::string::npos);
}

TEST(ListPagesNavigationTest, EveryPageIsReachedFromTheFrontPage) {
  for (const PageNumbering numbering : {kFromOldest, kFromFront}) {
    for (std::size_t m : {4u, 10u, 31u, 200u}) {
      SCOPED_TRACE(::testing::Message() << m << " entries");
      const ListPages pages(m, 3, numbering, kNames);
      std::map<std::string, const ListPage*> by_name;
      for (const ListPage& page : pages.pages()) by_name[page.name] = &page;
      std::set<std::string> reached = {"index.html"};
      std::vector<std::string> to_visit = {"index.html"};
      while (!to_visit.empty()) {
        const std::string name = to_visit.back();
        to_visit.pop_back();
        for (const std::string& link : Links(pages.Navigation(*by_name.at(name)))) {
          ASSERT_TRUE(by_name.contains(link)) << name << " links to " << link;
          if (reached.insert(link).second) to_visit.push_back(link);
        }
      }
      EXPECT_EQ(reached.size(), pages.pages().size());
    }
  }
}

// An archive page's navigation depends on its number alone, but for the
// newest archive page's "Newer" link: one entry more rewrites no archive
// page, but for the one before a new page, once in N entries.
TEST(ListPagesNavigationTest, FromTheOldestAnArchivePageKeepsItsNavigation) {
  const int size = 3;
  for (std::size_t m = 1; m <= 60; ++m) {
    SCOPED_TRACE(::testing::Message() << m << " entries");
    const ListPages before(m, size, kFromOldest, kNames);
    const ListPages after(m + 1, size, kFromOldest, kNames);
    std::vector<std::string> changed;
    for (const ListPage& page : before.pages()) {
      if (page.front) continue;
      // Archive page k is the k-th after the front page, before and after.
      const ListPage& same = after.pages().at(static_cast<std::size_t>(page.number));
      ASSERT_EQ(same.name, page.name);
      EXPECT_EQ(same.first - page.first, 1u) << "the same entries, one place further down";
      if (before.Navigation(page) != after.Navigation(same)) changed.push_back(page.name);
    }
    std::vector<std::string> expected;
    if (after.pages().size() > before.pages().size() && before.pages().size() > 1)
      expected.push_back(before.pages().back().name);
    EXPECT_EQ(changed, expected);
  }
}

}  // namespace
}  // namespace bm
