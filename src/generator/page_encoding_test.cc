#include "generator/page_encoding.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(PageEncodingTest, WhichTemplatesMakeUtf8Pages) {
  const struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"<p>plain ASCII</p>", false},
      {"<p>caf\xC3\xA9</p>", true},                  // UTF-8 outside ASCII
      {"<p>caf\xE9</p>", false},                     // Windows-1252
      {"<meta charset=\"utf-8\">", true},            // declared, ASCII otherwise
      {"<META CHARSET=UTF-8>", true},                // any letter case
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", true},
      {"<meta charset = 'UTF8' >", true},
      {"<meta charset=\"utf-8\"><p>caf\xE9</p>", true},  // the declaration decides
      {"<meta charset=\"windows-1252\">", false},
      {"<meta charset=\"iso-8859-1\"><p>caf\xE9</p>", false},
      {"<meta charset=\"utf-16\">", false},
      {"<meta charset=\"utf-8x\">", false},
      {"charset", false},
      {"the charset is utf-8", false},  // prose, no "="
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8Template(c.text), c.utf8) << c.text;
}

TEST(PageEncodingTest, OnlyWindows1252GoingIntoUtf8IsConverted) {
  const struct {
    bool utf8_page;
    const char* text;
    const char* in_page;
  } cases[] = {
      {true, "Caf\xE9 \x93" "cr\xE8me\x94 \x80 5",
       "Caf\xC3\xA9 \xE2\x80\x9C" "cr\xC3\xA8me\xE2\x80\x9D \xE2\x82\xAC 5"},
      {true, "Caf\xC3\xA9", "Caf\xC3\xA9"},    // UTF-8 stays
      {true, "plain", "plain"},
      {true, "\x81\x8D", "\xC2\x81\xC2\x8D"},  // bytes the code page leaves undefined
      {false, "Caf\xE9", "Caf\xE9"},           // a page that is not UTF-8 takes bytes as they are
      {false, "Caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string storage;
    EXPECT_EQ(ForPage(c.utf8_page, c.text, &storage), c.in_page) << c.text;
  }
}

}  // namespace
}  // namespace bm
