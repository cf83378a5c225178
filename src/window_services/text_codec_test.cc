#include "window_services/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace bm {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp1252Test, EveryByteRoundTrips) {
  const std::string bytes = AllBytes() + AllBytes();
  const QString text = FromCp1252(bytes);
  ASSERT_EQ(text.size(), 512);
  EXPECT_EQ(ToCp1252(text), bytes);
}

TEST(Cp1252Test, CharactersOfTheCodePage) {
  const struct {
    unsigned char byte;
    char16_t character;
  } cases[] = {
      {0x00, 0x0000}, {0x41, u'A'},    {0x7F, 0x007F}, {0x80, 0x20AC},  // euro sign
      {0x81, 0x0081},  // undefined in the code page: the control of that number
      {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
      {0x85, 0x2026},  // ellipsis
      {0x92, 0x2019},  // right single quote
      {0x9F, 0x0178},  // Y with diaeresis
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    const QString text = FromCp1252(byte);
    ASSERT_EQ(text.size(), 1) << int(c.byte);
    EXPECT_EQ(text[0].unicode(), c.character) << "byte " << int(c.byte);
    EXPECT_EQ(ToCp1252(QString(QChar(c.character))), byte) << "byte " << int(c.byte);
  }
}

TEST(Cp1252Test, CharacterWithoutAByteIsReportedWhereItStands) {
  const struct {
    QString text;
    qsizetype bad;
  } cases[] = {
      {QString::fromUtf8("ab\u2192c"), 2},                       // arrow
      {QString::fromUtf8("\u0100"), 0},                          // A with macron
      {QString::fromUtf8("x\u2028y"), 1},                        // line separator
      {QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80!"), 1},  // euro, then an emoji
  };
  for (const auto& c : cases) {
    qsizetype bad = -1;
    EXPECT_EQ(ToCp1252(c.text, &bad), std::nullopt) << c.text.toStdString();
    EXPECT_EQ(bad, c.bad) << c.text.toStdString();
  }
}

// A typed text is stored so that reading it back (UTF-8 when the bytes are
// valid UTF-8, else Windows-1252) gives exactly what was typed.
TEST(TextTest, TypedTextsComeBackAsTyped) {
  const struct {
    QString typed;
    std::string stored;
  } cases[] = {
      {"plain", "plain"},
      {QString::fromUtf8("caf\u00E9"), "caf\xE9"},                 // Windows-1252 byte
      {QString::fromUtf8("\u20AC5"), "\x80" "5"},                   // euro: Windows-1252 byte
      {QString::fromUtf8("\u4E2D"), "\xE4\xB8\xAD"},                // no Windows-1252 byte
      {QString::fromUtf8("\u00C3\u00A9"), "\xC3\x83\xC2\xA9"},      // 1252 bytes would read as "é"
      {QString::fromUtf8("\u00E9\u4E2D"), "\xC3\xA9\xE4\xB8\xAD"},  // one character decides
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToText(c.typed), c.stored) << c.typed.toStdString();
    EXPECT_EQ(FromText(ToText(c.typed)), c.typed) << c.typed.toStdString();
  }
  EXPECT_EQ(FromText("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\u00E9t\u00E9"));
  EXPECT_EQ(FromText("\xE9t\xE9"), QString::fromUtf8("\u00E9t\u00E9"));
}

TEST(LocalPathTest, NamesOnDiskComeBackToTheSameBytes) {
  const std::string cases[] = {
      "",
      "/tmp/plain.html",
      "/tmp/caf\xC3\xA9.html",                // UTF-8
      "/tmp/\xF0\x9F\x98\x80.htm",            // outside the 16-bit range
      "/tmp/caf\xE9.html",                    // a Latin-1 byte: not UTF-8
      "/tmp/\xC3",                            // a cut sequence at the end
      "/tmp/\xC0\xAF\xE0\x80\xAF",            // overlong forms
      "/tmp/\xED\xA0\x80\xED\xB2\x80",        // encoded surrogates
      "/tmp/\xF4\x90\x80\x80\xFF\xFE",        // past U+10FFFF, and bytes never in UTF-8
      AllBytes().substr(1),                   // every byte but NUL
  };
  for (const std::string& path : cases) {
    EXPECT_EQ(ToLocalPath(FromLocalPath(path)), path) << path;
  }
}

TEST(LocalPathTest, ValidUtf8ReadsAsItsCharacters) {
  EXPECT_EQ(FromLocalPath("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(FromLocalPath("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(ToLocalPath(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), "\xC3\xA9t\xC3\xA9");
  // A stray byte shows as one character of its own, the rest is read normally.
  const QString mixed = FromLocalPath("a\xE9" "b");
  ASSERT_EQ(mixed.size(), 3);
  EXPECT_EQ(mixed[0], u'a');
  EXPECT_EQ(mixed[1].unicode(), 0xDCE9);
  EXPECT_EQ(mixed[2], u'b');
}

TEST(NameCharacterTest, NamesWholeCharactersWithFourDigitsAtLeast) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct {
    QString text;
    qsizetype position;
    QString character;
    const char* hex;
  } cases[] = {
      {QString::fromUtf8("a\xE2\x86\x92"), 1, QString::fromUtf8("\xE2\x86\x92"), "2192"},
      {QStringLiteral("\t"), 0, QStringLiteral("\t"), "0009"},
      {QStringLiteral("x") + smile, 1, smile, "1F600"},
      {smile.left(1), 0, smile.left(1), "D83D"},  // half a pair stays one unit
  };
  for (const auto& c : cases) {
    const NamedCharacter named = NameCharacterAt(c.text, c.position);
    EXPECT_EQ(named.character, c.character) << c.hex;
    EXPECT_EQ(named.hex, QString::fromLatin1(c.hex));
  }
}

}  // namespace
}  // namespace bm
