// Conversion between the core's bytes and Qt's text, at the window edge only.
//
// A text (a template, a typed setting, a message) that is valid UTF-8 is
// UTF-8 and any other text is Windows-1252, where all 256 byte values
// round-trip and the five bytes the code page leaves undefined map to the
// control characters of the same number. Paths are the file system's
// own bytes, read as UTF-8; a byte that is not part of valid UTF-8 stands
// for itself as one of the characters U+DC80 to U+DCFF, so every name on
// disk comes back to the same bytes.
#ifndef BRINDLEMARK_WINDOW_SERVICES_TEXT_CODEC_H_
#define BRINDLEMARK_WINDOW_SERVICES_TEXT_CODEC_H_

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

QString FromCp1252(std::string_view bytes);

/// The Windows-1252 bytes of `text`, or nothing when a character has no
/// byte; then *bad_position (if given) is the index of the first such character.
std::optional<std::string> ToCp1252(const QString& text, qsizetype* bad_position = nullptr);

/// A text's bytes as characters: UTF-8 when they are valid UTF-8, else
/// Windows-1252.
QString FromText(std::string_view bytes);

/// The bytes a typed text is stored as, so that FromText gives it back
/// exactly: Windows-1252 when every character has a byte there and those
/// bytes do not also read as UTF-8 (pure ASCII is the same either way),
/// otherwise UTF-8.
std::string ToText(const QString& text);

QString FromLocalPath(std::string_view path);
std::string ToLocalPath(const QString& path);

/// The program's own texts: captions, names and option lists, all ASCII.
QString FromAscii(std::string_view text);

/// A character as a message names it: the character itself (both halves of
/// a surrogate pair) and its code point in upper-case hexadecimal, at least
/// four digits ("4F8B"), to follow "U+".
struct NamedCharacter {
  QString character;
  QString hex;
};
NamedCharacter NameCharacterAt(const QString& text, qsizetype position);

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_TEXT_CODEC_H_
