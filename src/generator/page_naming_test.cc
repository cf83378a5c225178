#include "generator/page_naming.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "generator/placeholders.h"

namespace bm {
namespace {

TEST(HtmlColorTextTest, RedGreenBlueFromTheLowByteUp) {
  const struct {
    std::int32_t color;
    const char* text;
  } cases[] = {
      {0, "000000"},
      {255, "ff0000"},         // pure red
      {0xFF00, "00ff00"},      // pure green
      {16711680, "0000ff"},    // pure blue
      {16777215, "ffffff"},    // white
      {0x0A0B0C, "0c0b0a"},    // each byte keeps its leading zero
      {0x123456, "563412"},
      {0x7F123456, "563412"},  // only the low 24 bits count
      {-1, "ffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlColorText(c.color), c.text) << c.color;
}

TEST(PageFileNameTest, NamingSchemes) {
  const OutputNaming hyphen = PickOutputNaming(kNamingHyphenated);
  const OutputNaming under = PickOutputNaming(kNamingUnderscored);
  const OutputNaming joined = PickOutputNaming(kNamingJoined);
  const struct {
    const char* title;
    OutputNaming naming;
    const char* extension;
    int page;
    const char* name;
  } cases[] = {
      {"My Top-Ten List", hyphen, "html", 1, "my-top-ten-list.html"},
      {"My Top-Ten List", under, "html", 1, "my_top_ten_list.html"},
      {"My Top-Ten List", joined, "html", 1, "mytoptenlist.html"},
      {"Chapter 12 of 40", hyphen, "html", 1, "chapter-12-of-40.html"},
      // Characters that cannot be in a name stand between words or go.
      {"What's New?", hyphen, "html", 1, "whats-new.html"},
      {"What's New?", under, "html", 1, "whats_new.html"},
      {"What's New?", joined, "html", 1, "whatsnew.html"},
      {"R&D: 2024/25", hyphen, "html", 1, "rd-2024-25.html"},
      {"a\\b*c,d", hyphen, "html", 1, "a-b-c-d.html"},
      {"Tom & Jerry (1940)", hyphen, "html", 1, "tom-jerry-1940.html"},
      {"C++ <b>notes</b>", hyphen, "html", 1, "c++-bnotes-b.html"},
      // Runs of separators are one; none leads or trails.
      {"  Two  Spaces ", hyphen, "htm", 1, "two-spaces.htm"},
      {"-- a -_- b --", hyphen, "html", 1, "a-_-b.html"},
      {"-- a -_- b --", under, "html", 1, "a_b.html"},
      {"__init__", under, "html", 1, "init.html"},
      {"__init__", hyphen, "html", 1, "__init__.html"},
      {"v1.2 notes.", hyphen, "html", 1, "v1.2-notes..html"},
      // Nothing left, or a hidden name: the page's number names it.
      {"", hyphen, "html", 7, "article-7.html"},
      {"", joined, "html", 7, "article-7.html"},
      {"?!", under, "html", 3, "article-3.html"},
      {".htaccess", hyphen, "html", 2, "article-2.html"},
      {" ...", hyphen, "html", 2, "article-2.html"},
      // The extension keeps its case but takes part in the scheme.
      {"Big News", hyphen, "HTML", 1, "big-news.HTML"},
      {"Big News", hyphen, "x-ht", 1, "big-news.x-ht"},
      {"Big News", under, "x-ht", 1, "big_news.x_ht"},
      {"Big News", joined, "x-ht", 1, "bignews.xht"},
      // No row chosen: the text is a prefix with its case, then the page number.
      {"Ignored Title", TypeOutputNaming("Article"), "html", 1, "Article1.html"},
      {"Ignored Title", TypeOutputNaming("Article"), "html", 12, "Article12.html"},
      {"Ignored Title", TypeOutputNaming("My Page#"), "html", 1, "My Page#1.html"},
      {"Ignored Title", TypeOutputNaming(""), "html", 3, "3.html"},
      {"Ignored Title", TypeOutputNaming("a-b "), "php", 2, "a-b 2.php"},
      {"Ignored Title", TypeOutputNaming("Caf\xC3\xA9-"), "php", 2, "Caf\xC3\xA9-2.php"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageFileName(c.title, c.naming, c.extension, c.page), c.name)
        << c.title << " / " << c.naming.text;
  }
}

// Titles in any script and in either encoding name their pages in ASCII.
TEST(PageFileNameTest, TitlesInEveryScript) {
  const struct {
    const char* what;
    const char* title;
    const char* hyphenated;
    const char* underscored;
    const char* joined;
  } cases[] = {
      {"French", "Caf\xC3\xA9 cr\xC3\xA8me at the C\xC3\xB4te d\xE2\x80\x99" "Azur",
       "cafe-creme-at-the-cote-dazur", "cafe_creme_at_the_cote_dazur", "cafecremeatthecotedazur"},
      {"French, Windows-1252", "Caf\xE9 cr\xE8me at the C\xF4te d\x92" "Azur",
       "cafe-creme-at-the-cote-dazur", "cafe_creme_at_the_cote_dazur", "cafecremeatthecotedazur"},
      {"German", "Stra\xC3\x9F" "e \xC3\xBC" "ber Gr\xC3\xB6\xC3\x9F" "e",
       "strasse-uber-grosse", "strasse_uber_grosse", "strasseubergrosse"},
      {"German, Windows-1252", "Stra\xDF" "e \xFC" "ber Gr\xF6\xDF" "e",
       "strasse-uber-grosse", "strasse_uber_grosse", "strasseubergrosse"},
      {"Greek", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
                "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
       "kalemera-kosme", "kalemera_kosme", "kalemerakosme"},
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                   "\xD0\xBC\xD0\xB8\xD1\x80",
       "privet-mir", "privet_mir", "privetmir"},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE9\xA2\x98",
       "zhong-wen-biao-ti", "zhong_wen_biao_ti", "zhongwenbiaoti"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
                   "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB",
       "ri-ben-yunotaitoru", "ri_ben_yunotaitoru", "ribenyunotaitoru"},
      {"Windows-1252 quotes and dashes", "\x93Quoted\x94 \x96 \x85 \x80" "5",
       "quoted-...-5", "quoted_..._5", "quoted...5"},  // the euro sign has no Latin form
      {"Punctuation", "What? A/B test: results", "what-a-b-test-results", "what_a_b_test_results",
       "whatabtestresults"},
      {"Nothing Latin can stand for", "\xF0\x9F\x98\x80", "article-4", "article-4",
       "article-4"},
  };
  for (const auto& c : cases) {
    const struct {
      int row;
      const char* stem;
    } schemes[] = {{kNamingHyphenated, c.hyphenated},
                   {kNamingUnderscored, c.underscored},
                   {kNamingJoined, c.joined}};
    for (const auto& scheme : schemes) {
      EXPECT_EQ(PageFileName(c.title, PickOutputNaming(scheme.row), "html", 4),
                std::string(scheme.stem) + ".html")
          << c.what << ", row " << scheme.row;
    }
    // The custom prefix takes no part of the title.
    EXPECT_EQ(PageFileName(c.title, TypeOutputNaming("p"), "html", 4), "p4.html") << c.what;
    // What the run hands over from its workers gives the same name.
    EXPECT_EQ(PageFileName(AsciiTitle(c.title), PickOutputNaming(kNamingHyphenated), "html", 4),
              std::string(c.hyphenated) + ".html")
        << c.what;
  }
}

TEST(PageFileNameTest, AsciiTitles) {
  EXPECT_EQ(AsciiTitle("Plain <b>ASCII</b> stays"), "Plain <b>ASCII</b> stays");
  EXPECT_EQ(AsciiTitle("Caf\xC3\xA9 \xC2\xBD"), "Cafe  1/2");
  EXPECT_EQ(AsciiTitle("Caf\xE9"), "Cafe");
  EXPECT_EQ(AsciiTitle("a\xF0\x9F\x98\x80z"), "az");  // what stays outside ASCII goes
}

TEST(PageFileNameTest, TransliteratesOnManyThreadsAtOnce) {
  // Each thread has its own transliterator; none waits for or disturbs another.
  const std::string greek =
      "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1";
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        if (AsciiTitle(greek + " " + std::to_string(i)) != "Kalemera " + std::to_string(i)) ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST(CleanFileNameTest, ReplacesAndRemoves) {
  const struct {
    const char* name;
    const char* clean;
  } cases[] = {
      {"my-top-ten-list.html", "my-top-ten-list.html"},
      {"what's-new?.html", "what s-new .html"},
      {"a:b/c\\d?e*f,g'h\x92i.html", "a b c d e f g h i.html"},
      {"My Page#1.html", "My Page1.html"},
      {"<b>\"x\"|#&%()!=;~.htm", "bx.htm"},
      {"caf\xC9-\xE9t\xE9.html", "caf-t.html"},  // every byte outside ASCII goes
      {"A+B_C.D-E 9", "A+B_C.D-E 9"},            // all allowed characters stay
      {"\x01tab\there\x7F", "tabhere"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanFileName(c.name), c.clean) << c.name;
  EXPECT_EQ(CleanFileName(std::string("nul\0byte.html", 13)), "nulbyte.html");
}

TEST(CleanFileNameTest, AfterPageFileName) {
  // A name made from a title is clean already; a prefix is cleaned as typed.
  for (int row : {kNamingHyphenated, kNamingUnderscored, kNamingJoined}) {
    const std::string name =
        PageFileName("What's New? R&D: 2024/25", PickOutputNaming(row), "html", 1);
    EXPECT_EQ(CleanFileName(name), name);
  }
  EXPECT_EQ(CleanFileName(PageFileName("x", TypeOutputNaming("What's: "), "html", 1)),
            "What s  1.html");
}

TEST(FillPlaceholdersTest, StepsRunInOrderOnTheGrowingText) {
  const Placeholder article[] = {
      {kArticleTitlePlaceholder, "T %ARTICLETEXT%"},
      {kArticleTextPlaceholder, "body %URL% %ARTICLETITLE% %BGCOLOR%"},
      {kArticleKeywordPlaceholder, "t %articletext%"},
      {kUrlPlaceholder, "http://x/%BGCOLOR%"},
      {kBgColorPlaceholder, "ff0000"},
      {kIndexFileNamePlaceholder, "index.html"},
  };
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {"", ""},
      {"no placeholders", "no placeholders"},
      {"%ARTICLETITLE%|%ARTICLETITLE%",
       "T body http://x/ff0000 %ARTICLETITLE% ff0000|"
       "T body http://x/ff0000 %ARTICLETITLE% ff0000"},
      // Matching is exact and case-sensitive.
      {"%url% %Url% %URL", "%url% %Url% %URL"},
      {"%ARTICLEKEYWORD%", "t %articletext%"},
      {"%INDEXFILENAME% %INDEXCONTENTS%", "index.html %INDEXCONTENTS%"},
      // A step does not search again what it put in: "%%URL%URL%" leaves "%", the URL, "URL%".
      {"%%URL%URL%", "%http://x/ff0000URL%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, article), c.filled) << c.text;

  // A value that itself holds its placeholder is not searched again.
  const Placeholder self[] = {{kUrlPlaceholder, "<%URL%>"}};
  EXPECT_EQ(FillPlaceholders("%URL%%URL%", self), "<%URL%><%URL%>");
}

}  // namespace
}  // namespace bm
