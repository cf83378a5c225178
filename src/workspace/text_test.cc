#include "workspace/text.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace bm
