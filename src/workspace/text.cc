/*
 * Provides byte-text helpers: case-blind comparison and ordering that lower only A-Z, replacing,
 * removing and trimming, and conversions that follow one rule, where a text valid as UTF-8 is
 * treated as UTF-8 (through ICU) and any other text as Windows-1252, byte by byte. IsAscii is the
 * quick gate most functions try first, and IsValidUtf8 builds on it. DecodeTextInto, LowerText,
 * CharacterPrefix and TextToUtf8 choose their branch from those two checks. Cp1252CodePoint, with
 * its 32-entry table for 0x80-0x9F, is shared by the Windows-1252 decoding and by Cp1252ToUtf8. No
 * state is kept between calls.
 */
#include "workspace/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace bm {

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

int CaseBlindCompare(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // Bytes that are the same are the same in any case, so the names of one
  // folder, which often share a long start, are passed eight at a time up
  // to their first difference.
  size_t i = 0;
  // A word mismatch, even one of case alone, breaks with i still at that word's start, so the byte
  // loop below finds the exact byte. For "Article-000500.txt" and "article-000500.TXT", the first
  // word differs at byte 0 ('A' against 'a'); the byte loop then finds every byte equal once
  // lowered, and the equal lengths give 0.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    // Comparing as unsigned char puts bytes from 0x80 up after all ASCII; as signed char they
    // would sort first.
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // One text is a prefix of the other: the shorter sorts first, so "ab" against "ABC" gives -1.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool CaseBlindLess(std::string_view a, std::string_view b) {
  // "A.html" and "a.html" compare equal here, so plain byte order decides and 'A' (0x41) comes
  // first. This makes the order total, so a sort gives one result whatever order its input came
  // in.
  const int order = CaseBlindCompare(a, b);
  // Equal without regard to case: the original bytes decide.
  return order != 0 ? order < 0 : a < b;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  return ReplaceAllInto(text, from, to, &out) ? out : std::string(text);
}

bool ReplaceAllInto(std::string_view text, std::string_view from, std::string_view to,
                    std::string* out) {
  // An empty pattern would match at every position without moving on.
  if (from.empty()) return false;
  size_t hit = text.find(from);
  if (hit == std::string_view::npos) return false;
  // *out is cleared only once a match is known, so a false return leaves it as the caller had it.
  out->clear();
  out->reserve(text.size());
  size_t start = 0;
  do {
    out->append(text, start, hit - start);
    out->append(to);
    // Searching resumes after the match in `text`, never in `out`, so inserted text is not
    // searched again: "%X%%X%" becomes "%X%!%X%!".
    start = hit + from.size();
  } while ((hit = text.find(from, start)) != std::string_view::npos);
  // Appends whatever follows the last match, which may be nothing.
  out->append(text, start);
  return true;
}

std::string RemoveAll(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out.push_back(x);
  return out;
}

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // All spaces or empty: an empty view. Otherwise a non-space byte exists, so `last` is found too.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsAscii(std::string_view text) {
  // Whole blocks at a time, without a branch per byte: a block's bytes are
  // OR-ed together, which the compiler does many at once.
  constexpr std::size_t kBlock = 64;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = 0;
  for (; at + kBlock <= size; at += kBlock) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < kBlock; ++i) any |= bytes[at + i];
    // Stops at the first block holding a byte of 0x80 or more, without reading the rest.
    if (any & 0x80) return false;
  }
  // Covers the last block's bytes, fewer than 64; for a text under 64 bytes this is the whole
  // text.
  unsigned char any = 0;
  for (; at < size; ++at) any |= bytes[at];
  return (any & 0x80) == 0;
}

namespace {

// Windows-1252's lower case of one byte.
char Cp1252Lower(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // 0xC0-0xDE move up by 0x20 to 0xE0-0xFE, except 0xD7 (the multiplication sign), which has no
  // lower case.
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
    return static_cast<char>(byte + 0x20);
  switch (byte) {
    case 0x8A:  // Š
    case 0x8C:  // Œ
    case 0x8E:  // Ž
      // Each of these capitals sits 0x10 below its small letter: Š 0x8A becomes š 0x9A.
      return static_cast<char>(byte + 0x10);
    case 0x9F:  // Ÿ
      return static_cast<char>(0xFF);
    default:
      return c;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  if (IsAscii(text)) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT advances i past one sequence and sets c negative when the sequence is ill-formed.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::u16string DecodeText(std::string_view text) {
  std::u16string utf16;
  DecodeTextInto(text, &utf16);
  return utf16;
}

void DecodeTextInto(std::string_view text, std::u16string* out) {
  std::u16string& utf16 = *out;
  utf16.clear();
  utf16.reserve(text.size());
  // Both cases decode byte by byte; for ASCII the code point equals the byte. Every Windows-1252
  // code point fits in one char16_t.
  if (IsAscii(text) || !IsValidUtf8(text)) {
    for (char c : text)
      utf16.push_back(static_cast<char16_t>(Cp1252CodePoint(static_cast<unsigned char>(c))));
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (U_IS_BMP(c)) {
      utf16.push_back(static_cast<char16_t>(c));
    } else {
      // A code point past U+FFFF becomes a surrogate pair: U+1F600 gives 0xD83D then 0xDE00.
      utf16.push_back(static_cast<char16_t>(U16_LEAD(c)));
      utf16.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
}

bool LooksBinary(std::string_view text) {
  // substr clamps to the text's size, so a shorter text is searched whole and an empty one gives
  // false.
  return text.substr(0, kTextSniffSize).find('\0') != std::string_view::npos;
}

std::string LowerText(std::string_view text) {
  if (IsAscii(text)) return AsciiLower(text);
  std::string lowered;
  if (IsValidUtf8(text)) {
    // Uses the root locale, so lower-casing follows no one language's special rules.
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered;
  }
  lowered.assign(text);
  // Lowers byte by byte, so the length never changes.
  for (char& c : lowered) c = Cp1252Lower(c);
  return lowered;
}

std::size_t CharacterPrefix(std::string_view text, std::size_t count) {
  if (count >= text.size()) return text.size();
  // When the first `count` bytes are ASCII, they are `count` whole characters. For "ab\xC3\xA9z"
  // with count 3, the prefix "ab\xC3" is not ASCII and the text is valid, so the loop steps over
  // a, b and the two-byte é to reach 4.
  if (IsAscii(text.substr(0, count)) || !IsValidUtf8(text)) return count;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  for (std::size_t n = 0; n < count && i < length; ++n) U8_FWD_1(bytes, i, length);
  return static_cast<std::size_t>(i);
}

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t Cp1252CodePoint(unsigned char byte) {
  // Only 0x80-0x9F differ from Latin-1, so every other byte is its own code point.
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char32_t{byte};
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    const char32_t code = Cp1252CodePoint(static_cast<unsigned char>(c));
    // Every character of the code page lies below U+10000: one to three bytes.
    if (code < 0x80) {
      utf8.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      // Two-byte form: é (0xE9) gives C3 A9.
      utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // Three-byte form: the euro sign U+20AC gives E2 82 AC.
      utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return utf8;
}

std::string TextToUtf8(std::string_view text) {
  // A text is judged whole: in "\xC3\xA9 caf\xE9", the final byte makes the text invalid, so the
  // leading é is converted too, as two Windows-1252 characters.
  if (IsValidUtf8(text)) return std::string(text);
  return Cp1252ToUtf8(text);
}

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through untouched, so UTF-8 in the message stays readable.
    if (byte >= 0x20 && byte != 0x7F) {
      escaped.push_back(c);
    } else {
      escaped += "\\x";
      // High nibble first: 0x1B gives "1" then "B".
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 0xF]);
    }
  }
  return escaped;
}

}  // namespace bm
