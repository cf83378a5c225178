#include "generator/page_naming.h"

#include <gtest/gtest.h>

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
      {"What's New?", hyphen, "html", 1, "what's-new?.html"},  // cleaned later
      {"", hyphen, "html", 1, ".html"},
      {"  Two  Spaces ", hyphen, "htm", 1, "--two--spaces-.htm"},
      {"Caf\xC9 Menu", hyphen, "html", 1, "caf\xC9-menu.html"},  // only A-Z are lowered
      // The extension keeps its case but takes part in the scheme.
      {"Big News", hyphen, "HTML", 1, "big-news.HTML"},
      {"Big News", under, "x-ht", 1, "big_news.x_ht"},
      {"Big News", joined, "x-ht", 1, "bignews.xht"},
      // No row chosen: the text is a prefix with its case, then the page number.
      {"Ignored Title", TypeOutputNaming("Article"), "html", 1, "Article1.html"},
      {"Ignored Title", TypeOutputNaming("Article"), "html", 12, "Article12.html"},
      {"Ignored Title", TypeOutputNaming("My Page#"), "html", 1, "My Page#1.html"},
      {"Ignored Title", TypeOutputNaming(""), "html", 3, "3.html"},
      {"Ignored Title", TypeOutputNaming("a-b "), "php", 2, "a-b 2.php"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageFileName(c.title, c.naming, c.extension, c.page), c.name)
        << c.title << " / " << c.naming.text;
  }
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
  // Spaces became hyphens before cleaning, so the spaces cleaning puts in stay.
  EXPECT_EQ(CleanFileName(PageFileName("What's New?", PickOutputNaming(0), "html", 1)),
            "what s-new .html");
  EXPECT_EQ(CleanFileName(PageFileName("R&D: 2024/25", PickOutputNaming(2), "html", 1)),
            "rd 2024 25.html");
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
