#include "workspace/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace bm {
namespace {

TEST(TextTest, LowerCasingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLower("My Top-Ten LIST"), "my top-ten list");
  // UTF-8 "Ä" and Windows-1252 "À" (0xC0) pass through unchanged.
  EXPECT_EQ(AsciiLower("\xC3\x84Z\xC0"), "\xC3\x84z\xC0");
  EXPECT_TRUE(EqualsIgnoreCase("ArticleTemplates", "articletemplates"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC0", "\xE0"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
}

TEST(TextTest, CaseBlindOrderIsStableAndTotal) {
  std::vector<std::string> names = {"b.html", "A.html", "a.html", "_x.htm", "B.HTML", "\xC3\xA9.htm", "ab.htm"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CaseBlindLess(a, b); });
  // "_" (0x5F) sorts before letters once they are lower-cased (0x61...);
  // equal names without regard to case keep their byte order.
  const std::vector<std::string> expected = {"_x.htm", "A.html", "a.html", "ab.htm",
                                             "B.HTML", "b.html", "\xC3\xA9.htm"};
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(CaseBlindLess("a", "a"));
  // The three-way comparison alone sees no difference of case.
  EXPECT_EQ(CaseBlindCompare("ABC", "abc"), 0);
  EXPECT_LT(CaseBlindCompare("ab", "ABC"), 0);
  EXPECT_GT(CaseBlindCompare("b", "A_"), 0);
  // Long names, differing in case or in a letter before, at and after the
  // eighth byte.
  const struct {
    const char* a;
    const char* b;
    int order;
  } long_names[] = {
      {"Article-000500.txt", "article-000500.TXT", 0},
      {"article-000500.txt", "article-000501.txt", -1},
      {"article-Z00500.txt", "article-a00500.txt", 1},
      {"article_000500.txt", "article-000500.txt", 1},
      {"article-000500.txt", "ARTICLE-000500.txt.bak", -1},
      {"abcdefgH", "abcdefgh1", -1},
  };
  for (const auto& c : long_names) {
    EXPECT_EQ(CaseBlindCompare(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(CaseBlindCompare(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
}

TEST(TextTest, ReplaceAllDoesNotRescanInsertedText) {
  EXPECT_EQ(ReplaceAll("a-b-c", "-", "--"), "a--b--c");
  EXPECT_EQ(ReplaceAll("%X%%X%", "%X%", "%X%!"), "%X%!%X%!");
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "x", "z"), "abc");
  // Into a reused buffer: emptied when something is replaced, untouched when not.
  std::string out = "old";
  EXPECT_FALSE(ReplaceAllInto("abc", "x", "z", &out));
  EXPECT_EQ(out, "old");
  EXPECT_TRUE(ReplaceAllInto("abcb", "b", "", &out));
  EXPECT_EQ(out, "ac");
  EXPECT_EQ(RemoveAll("a\r\nb\r", '\r'), "a\nb");
  EXPECT_EQ(TrimSpaces("  10 "), "10");
  EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(TextTest, UnicodeAwareHelpers) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  for (const char* bad : {"caf\xE9", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(IsValidUtf8(bad)) << ::testing::PrintToString(std::string(bad));

  const struct {
    const char* text;
    const char* lowered;
  } cases[] = {
      {"\xC3\x89" "COLE \xC3\x80 PARIS", "\xC3\xA9" "cole \xC3\xA0 paris"},  // UTF-8
      {"\xC9" "COLE \xC0 PARIS", "\xE9" "cole \xE0 paris"},                // Windows-1252
      {"\x8A\x8C\x8E\x9F\xD7\xDE", "\x9A\x9C\x9E\xFF\xD7\xFE"},       // Š Œ Ž Ÿ × Þ
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerText(c.text), c.lowered) << c.text;

  EXPECT_EQ(CharacterPrefix("ab\xC3\xA9z", 3), 4u) << "a whole character";
  EXPECT_EQ(CharacterPrefix("ab\xE9z", 3), 3u) << "Windows-1252: bytes";
  EXPECT_EQ(CharacterPrefix("ab", 5), 2u);

  EXPECT_EQ(EscapeControls("a\x1B[1m\tb\x7F\xC3\xA9"), "a\\x1B[1m\\x09b\\x7F\xC3\xA9");
}

TEST(TextTest, DecodingBothEncodings) {
  const struct {
    const char* text;
    std::u16string utf16;
    const char* utf8;  // what Cp1252ToUtf8 makes of the bytes
  } cases[] = {
      {"plain", u"plain", "plain"},
      {"Caf\xE9 \x80\x93\x92\x9F", u"Caf\u00E9 \u20AC\u201C\u2019\u0178",
       "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x99\xC5\xB8"},
      {"\x81\x8D\x8F\x90\x9D\xFF", u"\u0081\u008D\u008F\u0090\u009D\u00FF",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xBF"},
      // Valid UTF-8 is decoded as UTF-8, a character outside the BMP as a pair.
      {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u00E9\u4E2D\U0001F600", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(DecodeText(c.text) == c.utf16) << c.text;
    if (c.utf8) {
      EXPECT_EQ(Cp1252ToUtf8(c.text), c.utf8) << c.text;
      EXPECT_TRUE(DecodeText(Cp1252ToUtf8(c.text)) == c.utf16) << c.text;
    }
  }
}

TEST(TextTest, ANulByteEarlyOnIsNoText) {
  EXPECT_FALSE(LooksBinary("Title\r\nbody \x01\x7F\xFF"));
  EXPECT_TRUE(LooksBinary(std::string("\0", 1)));
  EXPECT_TRUE(LooksBinary(std::string(8191, 'x') + std::string("\0", 1)));
  EXPECT_FALSE(LooksBinary(std::string(8192, 'x') + std::string("\0", 1)));
  EXPECT_FALSE(LooksBinary(""));
}

TEST(TextTest, Cp1252ConvertsToUtf8) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view cp1252, utf8;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80 \x85 \x99", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2"},  // euro, ellipsis, TM
      {"\x8A\x9F\xFF", "\xC5\xA0\xC5\xB8\xC3\xBF"},                    // Š Ÿ ÿ
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined
      {"a\0\x7F"sv, "a\0\x7F"sv},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << EscapeControls(c.cp1252);

  // Every byte gives one valid character.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_TRUE(IsValidUtf8(Cp1252ToUtf8(one))) << byte;
    EXPECT_EQ(CharacterPrefix(Cp1252ToUtf8(one), 1), Cp1252ToUtf8(one).size()) << byte;
  }

  // A text is judged whole: valid UTF-8 stays, anything else is converted.
  EXPECT_EQ(TextToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(TextToUtf8("\xC3\xA9 caf\xE9"), "\xC3\x83\xC2\xA9 caf\xC3\xA9");
}

}  // namespace
}  // namespace bm
