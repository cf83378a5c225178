#include "generator/index_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "workspace/text.h"

namespace bm {
namespace {

TEST(TextBetweenTest, Delimiters) {
  const struct {
    const char* text;
    const char* open;
    const char* close;
    bool include_open;
    bool case_sensitive;
    const char* between;
  } cases[] = {
      {"a<b>c", "<", ">", true, false, "<b"},
      {"a<b>c", "<", ">", false, false, "b"},
      {"x<>y", "<", ">", true, false, ""},  // the character after "<" is skipped
      {"x<>y>", "<", ">", true, false, "<>y"},
      {"no tags", "<", ">", true, false, ""},
      {"<open only", "<", ">", true, false, ""},
      {"> then <", "<", ">", true, false, ""},
      {"a <", "<", ">", true, false, ""},  // the search would start past the end
      {"[START]mid[END]", "[start]", "[end]", false, false, "mid"},
      {"[START]mid[END]", "[start]", "[end]", false, true, ""},
      {"[START]Mid[end]", "[START]", "[end]", true, true, "[START]Mid"},
      // Positions found in the lowered copy cut the given text.
      {"xxBEGINAbCENDyy", "begin", "end", false, false, "AbC"},
      {"<<a>>", "<", ">", true, false, "<<a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.open, c.close, c.include_open, c.case_sensitive), c.between)
        << c.text << " " << c.open << c.close;
  }
}

TEST(StripTagsTest, Fragments) {
  const struct {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"plain", "plain"},
      {"<b>bold</b> text", "bold text"},
      {"<p>x<pre>y", "xrey"},       // removing every "<p" also cuts "<pre"
      {"a < b and c > d", "a  d"},  // "<" in running text takes all up to ">"
      {"x<>y", "x<y"},              // ">" right after "<" does not end it
      {"one<br>\r\ntwo<br>\r\n", "onetwo"},
      {"<BR>A<br>B<Br>", "AB"},  // each spelling is its own fragment
      {"line\nbreaks\r\rgone", "linebreaksgone"},
      {"trailing > alone", "trailing  alone"},
      {"Hi <a href", "Hi <a href"},  // a tag cut short keeps its beginning
      {"<a href=\"x\">link</a>", "link"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.text), c.stripped) << c.text;
}

TEST(MakeSnippetTest, CutStripAndDots) {
  const struct {
    const char* body;
    int cut;
    const char* snippet;
  } cases[] = {
      {"", 97, ". . ."},
      {"short body", 97, "short body. . ."},
      {"one<br>\r\ntwo", 97, "onetwo. . ."},
      {"0123456789", 4, "0123. . ."},
      {"Hi <a href=\"x\">there</a>", 10, "Hi <a href. . ."},
      // Only the first "<br>" CR LF goes, in any case; StripTags takes the rest.
      {"a<BR>\r\nb<br>\r\nc", 97, "abc. . ."},
      // A cut inside "<br>" CR LF leaves its beginning for StripTags.
      {"ab<br>\r\ncd", 5, "ab<br. . ."},
      {"ab<br>\r\ncd", 6, "ab. . ."},
      {"ab<br>\r\ncd", 7, "ab. . ."},
      {"abc", 0, ". . ."},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeSnippet(c.body, c.cut), c.snippet) << c.body;
}

IndexEntry Entry(std::string link, std::optional<std::string> snippet = std::nullopt) {
  return {std::move(link), std::move(snippet)};
}

TEST(IndexListTest, ContentsInPageOrderOrAlphabetized) {
  IndexList list;
  EXPECT_EQ(list.Contents(false), "");
  list.Add(Entry(LinkItem("b.html", "B", false), "sb. . ."));
  list.Add(Entry(LinkItem("c.html", "C", false), "sc. . ."));
  list.Add(Entry(LinkItem("a.html", "A", false), "sa. . ."));
  EXPECT_EQ(list.Contents(false),
            "<a href=\"b.html\">B</a><br>\r\nsb. . .<br>\r\n"
            "<a href=\"c.html\">C</a><br>\r\nsc. . .<br>\r\n"
            "<a href=\"a.html\">A</a><br>\r\nsa. . .<br>\r\n");
  // Each snippet stays right after its own link.
  EXPECT_EQ(list.Contents(true),
            "<a href=\"a.html\">A</a><br>\r\nsa. . .<br>\r\n"
            "<a href=\"b.html\">B</a><br>\r\nsb. . .<br>\r\n"
            "<a href=\"c.html\">C</a><br>\r\nsc. . .<br>\r\n");
}

TEST(IndexListTest, AlphabetizeComparesWholeLinkItemsLowered) {
  IndexList list;
  // Added in this order; the expected order is by lowered bytes, ties in
  // the order they came.
  const char* links[] = {
      "<a href=\"Article2.html\">Second</a>",
      "<br><a href=\"Article1.html\">First</a>",  // "<br>" sorts after "<a"
      "<a href=\"Article10.html\">Tenth</a>",
      "<a href=\"article1.html\">zeta</a>",
      "<a href=\"ARTICLE1.html\">ZETA</a>",  // equal to the one above once lowered
      "<a href=\"Article1.html\">First</a>",
      "<a href=\"Article1.html\">First</a>",  // a duplicate keeps its place
      "<a href=\"_x.html\">X</a>",
      "<a href=\"\xE9.html\">E</a>",  // bytes above 127 sort last
  };
  for (const char* link : links) list.Add(Entry(link));
  const std::vector<std::string_view> texts = list.EntryTexts(true);
  std::vector<std::string> order;
  for (std::string_view text : texts) order.emplace_back(text.substr(0, text.size() - 6));
  EXPECT_EQ(order, (std::vector<std::string>{
                       "<a href=\"_x.html\">X</a>",  // "_" comes before the letters
                       "<a href=\"Article1.html\">First</a>",
                       "<a href=\"Article1.html\">First</a>",
                       "<a href=\"article1.html\">zeta</a>",
                       "<a href=\"ARTICLE1.html\">ZETA</a>",
                       "<a href=\"Article10.html\">Tenth</a>",
                       "<a href=\"Article2.html\">Second</a>",
                       "<a href=\"\xE9.html\">E</a>",
                       "<br><a href=\"Article1.html\">First</a>",
                   }));
}

TEST(IndexListTest, AlphabetizeAgreesWithAStableSortOfLoweredItems) {
  // Items that share long prefixes, differ only in case, hold NUL and
  // high bytes, and end within the bytes the sort looks at first.
  const std::string_view alphabet("aAbB<\0z\xE9", 8);
  for (const std::string prefix : {"", "<a href=\"", "<a href=\"article-number-"}) {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    IndexList list;
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 2000; ++i) {
      std::string link = prefix;
      const std::uint32_t length = next(24);
      for (std::uint32_t k = 0; k < length; ++k) link += alphabet[next(alphabet.size())];
      entries.push_back(Entry(link, std::to_string(i)));  // the snippet tells equal links apart
      list.Add(entries.back());
    }
    std::vector<IndexEntry> expected = entries;
    std::stable_sort(expected.begin(), expected.end(), [](const IndexEntry& a, const IndexEntry& b) {
      return AsciiLower(a.linkItem) < AsciiLower(b.linkItem);  // std::string compares unsigned
    });
    std::string want;
    for (const IndexEntry& e : expected) want += e.linkItem + "<br>\r\n" + *e.snippetItem + "<br>\r\n";
    EXPECT_TRUE(list.Contents(true) == want) << "prefix " << prefix;
  }
}

TEST(IndexListTest, ManyAndLargeEntriesSurvive) {
  // Entries cross block boundaries, some are larger than the first blocks,
  // and some need a block of their own.
  IndexList list;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const int size = i % 7 == 0 ? 300000 + i : i % 11 == 0 ? 17000 + 60 * i : 400 + i % 50;
    std::string snippet(static_cast<std::size_t>(size), static_cast<char>('a' + i % 26));
    IndexEntry entry = Entry(LinkItem(std::to_string(i) + ".html", "T", i > 0), snippet);
    list.Add(entry);
    expected += entry.linkItem + "<br>\r\n" + snippet + "<br>\r\n";
  }
  EXPECT_EQ(list.size(), 3000u);
  EXPECT_TRUE(list.Contents(false) == expected);
}

TEST(LinkItemTest, Parts) {
  EXPECT_EQ(LinkItem("my-page.html", "My <b>Page</b>", false),
            "<a href=\"my-page.html\">My <b>Page</b></a>");
  EXPECT_EQ(LinkItem(".html", "", true), "<br><a href=\".html\"></a>");
}

TEST(IndexPageTest, FillsContentsThenUrlThenColour) {
  IndexList list;
  list.Add(Entry(LinkItem("a.html", "A %URL% %BGCOLOR%", false), "at %URL%. . ."));
  list.Add(Entry(LinkItem("b.html", "B %INDEXCONTENTS%", false)));
  const std::string contents =
      "<a href=\"a.html\">A u/ffeedd ffeedd</a><br>\r\nat u/ffeedd. . .<br>\r\n"
      "<a href=\"b.html\">B %INDEXCONTENTS%</a><br>\r\n";
  const struct {
    const char* tmpl;
    std::string page;
  } cases[] = {
      {"", "\r\n"},
      {"%INDEXCONTENTS%", contents + "\r\n"},
      {"<body bgcolor=\"#%BGCOLOR%\">%INDEXCONTENTS%</body>",
       "<body bgcolor=\"#ffeedd\">" + contents + "</body>\r\n"},
      {"%INDEXCONTENTS%|%INDEXCONTENTS%", contents + "|" + contents + "\r\n"},
      {"%ARTICLETITLE% %INDEXFILENAME% %url%", "%ARTICLETITLE% %INDEXFILENAME% %url%\r\n"},
      {"%URL%%INDEXCONTENTS%%URL%", "u/ffeedd" + contents + "u/ffeedd\r\n"},
  };
  for (const auto& c : cases) {
    const IndexPage page(c.tmpl, list, false, "u/%BGCOLOR%", "ffeedd");
    EXPECT_EQ(page.Text(), c.page) << c.tmpl;
  }
}

TEST(IndexPageTest, EmptyListLetsTemplateTextMeet) {
  IndexList list;
  // With no entries the two halves join and form "%URL%".
  const IndexPage page("%UR%INDEXCONTENTS%L% [%INDEXCONTENTS%]", list, true, "home", "000000");
  EXPECT_EQ(page.Text(), "home []\r\n");
}

}  // namespace
}  // namespace bm
