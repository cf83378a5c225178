// Byte-text helpers shared by every part of the program.
//
// Text is kept as bytes: a run passes every byte through unchanged. Where
// characters matter, a text that is valid UTF-8 is UTF-8 and any other text
// is Windows-1252, so every byte has a meaning; each text is judged on its
// own.
#ifndef BRINDLEMARK_WORKSPACE_TEXT_H_
#define BRINDLEMARK_WORKSPACE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace bm {

inline constexpr std::string_view kCrLf = "\r\n";

/// Maps A-Z to a-z and leaves every other byte alone, so UTF-8 survives.
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiLower(std::string_view text);

/// The value of the hexadecimal digit `c` (0-9, a-f or A-F), or -1.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// True when the two texts are equal once A-Z are lower-cased.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// Compares the two texts byte by byte once A-Z are lower-cased: below
/// zero, zero or above zero as `a` sorts before, with or after `b`.
int CaseBlindCompare(std::string_view a, std::string_view b);

/// The one order of names in the program (template lists, folder listings,
/// the alphabetized index): by the lower-cased bytes, ties by the original
/// bytes. Gives the same order every time, whatever order the input came in.
bool CaseBlindLess(std::string_view a, std::string_view b);

/// Replaces every occurrence of `from`, scanning from the start; inserted
/// text is not searched again. An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
/// As ReplaceAll, written into *out (emptied first; it must not hold
/// `text`), so a caller can reuse one buffer. False, with *out untouched,
/// when `from` is empty or does not occur.
bool ReplaceAllInto(std::string_view text, std::string_view from, std::string_view to,
                    std::string* out);

/// Removes every occurrence of the byte `c`.
std::string RemoveAll(std::string_view text, char c);

/// The text without leading and trailing spaces.
std::string_view TrimSpaces(std::string_view text);

/// True when every byte of `text` is below 0x80.
bool IsAscii(std::string_view text);

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
/// values past U+10FFFF). Pure ASCII is.
bool IsValidUtf8(std::string_view text);

/// `text` as UTF-16: decoded as UTF-8 when it is valid UTF-8, otherwise as
/// Windows-1252.
std::u16string DecodeText(std::string_view text);
/// As DecodeText, into *out (emptied first), so a caller can reuse one buffer.
void DecodeTextInto(std::string_view text, std::u16string* out);

/// How much of a file is looked at to tell text from other data.
inline constexpr std::size_t kTextSniffSize = 8192;

/// True when `text` holds a NUL byte in its first kTextSniffSize bytes: no
/// text file holds one, while nearly every other kind of file does.
bool LooksBinary(std::string_view text);

/// `text` lower-cased as text: full Unicode lower-casing when it is UTF-8,
/// otherwise Windows-1252 lower-casing (A-Z, the accented capitals
/// U+00C0-U+00DE but the multiplication sign, and Š, Œ, Ž, Ÿ).
std::string LowerText(std::string_view text);

/// The length in bytes of the first `count` characters of `text`: code
/// points when `text` is UTF-8, bytes otherwise. Never splits a character.
std::size_t CharacterPrefix(std::string_view text, std::size_t count);

/// `text` with each control character (bytes 0x00-0x1F and 0x7F) written
/// as a visible escape ("\x1B"), for messages that quote a damaged file.
std::string EscapeControls(std::string_view text);

/// The character a Windows-1252 byte stands for. The five bytes the code
/// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep the control
/// character of their number, so every byte has one and back again.
char32_t Cp1252CodePoint(unsigned char byte);

/// `text` read as Windows-1252, written as UTF-8. The five bytes the code
/// page leaves undefined become the control characters of the same number,
/// so nothing is lost.
std::string Cp1252ToUtf8(std::string_view text);

/// `text` as UTF-8 by the program's rule: a valid UTF-8 text stays as it
/// is, any other text is read as Windows-1252 and converted.
std::string TextToUtf8(std::string_view text);

/// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_TEXT_H_
