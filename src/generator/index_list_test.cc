#include "generator/index_list.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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
      // Dots only when the cut left text out.
      {"", 97, ""},
      {"short body", 97, "short body"},
      {"0123456789", 4, "0123 . . ."},
      {"0123456789", 10, "0123456789"},
      {"0123456789", 9, "012345678 . . ."},
      // Each line break is one space, and a run of them (a blank line) is one too.
      {"one<br>\r\ntwo", 97, "one two"},
      {"Se\xC3\xB1or.<br>\r\nSecond line", 97, "Se\xC3\xB1or. Second line"},
      {"a<BR>\r\nb<br>\r\n<br>\r\nc", 97, "a b c"},
      {"<br>\r\nfirst<br>\r\n<br>\r\n", 97, "first"},  // none at either end
      {"one<br>\r\n<br>\r\ntwo", 5, "one . . ."},
      // Line ends after the cut are no text left out.
      {"all of it<br>\r\n<br>\r\n", 9, "all of it"},
      // A cut inside a line end falls before it.
      {"ab<br>\r\ncd", 3, "ab . . ."},
      {"ab<br>\r\ncd", 5, "ab . . ."},
      {"ab<br>\r\ncd", 7, "ab . . ."},
      {"ab<br>\r\ncd", 8, "ab . . ."},
      {"ab<br>\r\ncd", 9, "ab c . . ."},
      {"ab<br>\r\n", 7, "ab"},
      // Tags go as StripTags takes them; one cut short keeps its beginning.
      {"Hi <a href=\"x\">there</a>", 10, "Hi <a href . . ."},
      {"Yellow <b>and</b> long.<br>\r\nSecond line.", 97, "Yellow and long. Second line."},
      {"<p>x<pre>y", 97, "xrey"},
      {"abc", 0, ". . ."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeSnippet(c.body, c.cut), c.snippet) << c.body << " / " << c.cut;
}

IndexEntry Entry(std::string name, std::string title,
                 std::optional<std::string> snippet = std::nullopt) {
  return {std::move(name), std::move(title), std::move(snippet)};
}

TEST(IndexListTest, ContentsInPageOrderOrAlphabetized) {
  IndexList list;
  EXPECT_EQ(list.Contents(false), "");
  list.Add(Entry("b.html", "B", "sb"));
  list.Add(Entry("c.html", "C", "sc"));
  list.Add(Entry("a.html", "A", "sa"));
  EXPECT_EQ(list.Contents(false),
            "<a href=\"b.html\">B</a><br>\r\nsb<br>\r\n"
            "<a href=\"c.html\">C</a><br>\r\nsc<br>\r\n"
            "<a href=\"a.html\">A</a><br>\r\nsa<br>\r\n");
  // Each snippet stays right after its own link.
  EXPECT_EQ(list.Contents(true),
            "<a href=\"a.html\">A</a><br>\r\nsa<br>\r\n"
            "<a href=\"b.html\">B</a><br>\r\nsb<br>\r\n"
            "<a href=\"c.html\">C</a><br>\r\nsc<br>\r\n");
}

// The titles, as the index lists them alphabetized.
std::vector<std::string> AlphabetizedTitles(const IndexList& list) {
  std::vector<std::string> titles;
  for (const std::size_t entry : list.Order(true)) titles.emplace_back(list.TitleAt(entry));
  return titles;
}

TEST(IndexListTest, AlphabetizeSortsTitlesAsTextInEveryScript) {
  const struct {
    const char* title;
    const char* name;
  } added[] = {
      {"zebra", "zebra.html"},
      {"\xC3\x9C" "ber", "uber.html"},            // Über
      {"page2", "Article2.html"},
      {"\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE", "yabloko.html"},  // Яблоко
      {"page10", "Article10.html"},
      {"\xC3\xA9" "clair", "eclair-2.html"},      // éclair
      {"Apple", "apple.html"},
      {"\xC9" "cole", "ecole.html"},              // École in Windows-1252
      {"\xCE\xA9" "mega", "omega.html"},          // Ωmega
      {"eclair", "eclair.html"},
      {"\xE4\xB8\xAD", "zhong.html"},             // 中
      {"apple", "apple-2.html"},
      {"Eclair", "eclair-3.html"},
      {"42 things", "42-things.html"},
      {"\"Quoted\"", "quoted.html"},
  };
  IndexList list;
  for (const auto& entry : added) list.Add(Entry(entry.name, entry.title));
  EXPECT_EQ(AlphabetizedTitles(list),
            (std::vector<std::string>{
                "\"Quoted\"", "42 things", "apple", "Apple", "eclair", "Eclair",
                "\xC3\xA9" "clair", "\xC9" "cole", "page10", "page2", "\xC3\x9C" "ber", "zebra",
                "\xCE\xA9" "mega", "\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",
                "\xE4\xB8\xAD"}));
}

TEST(IndexListTest, EqualTitlesGoByPageNameThenByArrival) {
  IndexList list(true);  // single spaced: "<br>" before all but the first listed
  list.Add(Entry("same-3.html", "Same", "third"));
  list.Add(Entry("same.html", "Same", "first"));
  list.Add(Entry("Same-2.html", "Same", "second"));
  list.Add(Entry("same.html", "Same", "fourth"));  // a duplicate keeps its place
  list.Add(Entry("a.html", "Zed", "last"));
  EXPECT_EQ(list.Contents(true),
            "<a href=\"Same-2.html\">Same</a><br>\r\nsecond<br>\r\n"
            "<br><a href=\"same-3.html\">Same</a><br>\r\nthird<br>\r\n"
            "<br><a href=\"same.html\">Same</a><br>\r\nfirst<br>\r\n"
            "<br><a href=\"same.html\">Same</a><br>\r\nfourth<br>\r\n"
            "<br><a href=\"a.html\">Zed</a><br>\r\nlast<br>\r\n");
}

TEST(IndexListTest, AlphabetizeAgreesWithAStableSortByCollation) {
  // Titles that share long prefixes, differ only in case or accent, hold
  // NUL, mark-up and both encodings; names that tie and repeat.
  const std::string_view pieces[] = {
      "a", "A", "b", "B", "<", std::string_view("\0", 1), "z", "\xE9", "\xC3\xA9", "\xCE\xA9",
      "\xE4\xB8\xAD", " ", "1", "10", "the long shared beginning of many titles "};
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  IndexList list;
  std::vector<IndexEntry> entries;
  // Enough that a list this long has its keys made on two threads.
  for (int i = 0; i < 5000; ++i) {
    std::string title;
    const std::uint32_t length = next(8);
    for (std::uint32_t k = 0; k < length; ++k) title += pieces[next(std::size(pieces))];
    // The snippet tells entries with equal titles and names apart.
    entries.push_back(Entry("p" + std::to_string(next(5)), title, std::to_string(i)));
    list.Add(entries.back());
  }
  std::vector<IndexEntry> expected = entries;
  std::stable_sort(expected.begin(), expected.end(), [&](const IndexEntry& a, const IndexEntry& b) {
    const std::u16string x = DecodeText(a.title), y = DecodeText(b.title);
    const UCollationResult order = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(x.data()), static_cast<int32_t>(x.size()),
        reinterpret_cast<const UChar*>(y.data()), static_cast<int32_t>(y.size()));
    if (order != UCOL_EQUAL) return order == UCOL_LESS;
    return a.pageName < b.pageName;
  });
  ucol_close(collator);
  std::string want;
  for (const IndexEntry& e : expected)
    want += "<a href=\"" + e.pageName + "\">" + e.title + "</a><br>\r\n" + *e.snippetItem +
            "<br>\r\n";
  EXPECT_TRUE(list.Contents(true) == want);
}

TEST(IndexListTest, ManyAndLargeEntriesSurvive) {
  // Entries cross block boundaries, some are larger than the first blocks,
  // and some need a block of their own.
  IndexList list;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const int size = i % 7 == 0 ? 300000 + i : i % 11 == 0 ? 17000 + 60 * i : 400 + i % 50;
    std::string snippet(static_cast<std::size_t>(size), static_cast<char>('a' + i % 26));
    list.Add(Entry(std::to_string(i) + ".html", "T", snippet));
    expected += "<a href=\"" + std::to_string(i) + ".html\">T</a><br>\r\n" + snippet + "<br>\r\n";
  }
  EXPECT_EQ(list.size(), 3000u);
  EXPECT_TRUE(list.Contents(false) == expected);
}

TEST(IndexListTest, EntriesLeftWhereTheyAreListAsCopiedOnesDo) {
  const std::string names[] = {"b.html", "a.html", "c.html"};
  const std::string titles[] = {"B", "A", "C"};
  const std::optional<std::string> snippets[] = {"sb", std::string(), std::nullopt};
  IndexList copied(true), viewed(true);
  for (int i = 0; i < 3; ++i) {
    copied.Add(Entry(names[i], titles[i], snippets[i]));
    viewed.AddViews(names[i], titles[i], snippets[i]);
  }
  // An empty snippet item too, even one that points nowhere.
  copied.Add(Entry("d.html", "D", std::string()));
  viewed.AddViews("d.html", "D", std::string_view());
  for (const bool alphabetize : {false, true})
    EXPECT_EQ(viewed.Contents(alphabetize), copied.Contents(alphabetize)) << alphabetize;
  EXPECT_EQ(viewed.Contents(false),
            "<a href=\"b.html\">B</a><br>\r\nsb<br>\r\n"
            "<br><a href=\"a.html\">A</a><br>\r\n<br>\r\n"
            "<br><a href=\"c.html\">C</a><br>\r\n"
            "<br><a href=\"d.html\">D</a><br>\r\n<br>\r\n");
}

TEST(IndexPageTest, FillsContentsThenUrlThenColour) {
  IndexList list;
  list.Add(Entry("a.html", "A %URL% %BGCOLOR%", "at %URL% . . ."));
  list.Add(Entry("b.html", "B %INDEXCONTENTS%"));
  const std::string contents =
      "<a href=\"a.html\">A u/ffeedd ffeedd</a><br>\r\nat u/ffeedd . . .<br>\r\n"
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
