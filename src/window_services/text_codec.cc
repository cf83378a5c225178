/*
 * Converts between the core's byte strings and QString in three ways: Windows-1252 through the
 * Cp1252CodePoint table, texts stored as either UTF-8 or Windows-1252 so that FromText undoes
 * ToText, and file system paths decoded as UTF-8 with each undecodable byte kept as a character in
 * U+DC80..U+DCFF. The local UTF-8 decoder and encoder serve only the path pair. FromAscii and
 * NameCharacterAt are small helpers for captions and for messages that point at one character.
 */
#include "window_services/text_codec.h"

#include "workspace/text.h"

namespace bm {
namespace {

// Inverts the table: characters below 0x80 and from 0xA0 to 0xFF are taken as their own byte, and
// only bytes 0x80..0x9F are searched for in the table.
std::optional<char> ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (unsigned byte = 0x80; byte < 0xA0; ++byte)
    if (Cp1252CodePoint(static_cast<unsigned char>(byte)) == c) return static_cast<char>(byte);
  return std::nullopt;
}

}  // namespace

QString FromCp1252(std::string_view bytes) {
  // Sized to one UTF-16 unit per byte; the loop writes every slot, so none stays uninitialised.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char b : bytes)
    *out++ = QChar(static_cast<char16_t>(Cp1252CodePoint(b)));
  return text;
}

std::optional<std::string> ToCp1252(const QString& text, qsizetype* bad_position) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character with no byte, including any surrogate half, stops the conversion at its index.
    const std::optional<char> b = ByteOf(text[i].unicode());
    if (!b) {
      if (bad_position) *bad_position = i;
      return std::nullopt;
    }
    bytes.push_back(*b);
  }
  return bytes;
}

QString FromText(std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return FromCp1252(bytes);
}

std::string ToText(const QString& text) {
  // Windows-1252 is kept only if FromText would not misread it as UTF-8: "é" becomes the single
  // byte 0xE9, which is not UTF-8, so it stays; "Ã©" becomes C3 A9, which FromText would read as
  // "é", so UTF-8 is written instead. Pure ASCII goes the UTF-8 way with the same bytes.
  if (std::optional<std::string> cp1252 = ToCp1252(text); cp1252 && !IsValidUtf8(*cp1252))
    return *std::move(cp1252);
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for bytes 0x80..0xFF

// The length of the valid UTF-8 sequence at the start of `s` and its code
// point, or 0 when it is not one (overlong forms, surrogates and values past
// U+10FFFF are not valid).
size_t DecodeUtf8(std::string_view s, char32_t* out) {
  // Reads bytes as unsigned; `s` must not be empty, since b(0) is always read.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  size_t length;
  char32_t min, cp;
  if (lead < 0x80) {
    *out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the input is invalid.
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // E0 80 80 decodes to 0, below the three-byte minimum 0x800, so it is rejected as overlong; ED
  // A0 80 decodes to U+D800, a surrogate, and is rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return length;
}

// Encodes any value up to U+10FFFF without checking for surrogates, which ToLocalPath relies on
// for lone ones.
void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

QString FromLocalPath(std::string_view path) {
  QString text;
  text.reserve(static_cast<qsizetype>(path.size()));
  size_t i = 0;
  while (i < path.size()) {
    char32_t cp;
    const size_t length = DecodeUtf8(path.substr(i), &cp);
    // A byte that starts no valid sequence, such as 0xFF, becomes U+DCFF, and decoding resumes at
    // the very next byte.
    if (length == 0) {
      cp = kEscapeBase + static_cast<unsigned char>(path[i]);
      i += 1;
    } else {
      i += length;
    }
    // Code points above the BMP take two UTF-16 units.
    if (cp >= 0x10000) {
      const QChar pair[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
      text.append(pair, 2);
    } else {
      text.append(QChar(static_cast<char16_t>(cp)));
    }
  }
  return text;
}

std::string ToLocalPath(const QString& path) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(path.size()));
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
      AppendUtf8(QChar::surrogateToUcs4(unit, path[i + 1].unicode()), &bytes);
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes.push_back(static_cast<char>(unit - kEscapeBase));
    } else {
      // Other lone surrogates have no UTF-8 form; they are written as the
      // three bytes of their number, as a name can never hold them anyway.
      AppendUtf8(unit, &bytes);
    }
  }
  return bytes;
}

QString FromAscii(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

NamedCharacter NameCharacterAt(const QString& text, qsizetype position) {
  // A pair is used only when both units lie inside the text; `position` itself must be in range.
  // "A" is named "0041", U+4F8B "4F8B", and a pair for U+1F600 gives the five digits "1F600".
  const bool pair = position + 1 < text.size() && text[position].isHighSurrogate() &&
                    text[position + 1].isLowSurrogate();
  const char32_t code =
      pair ? QChar::surrogateToUcs4(text[position], text[position + 1]) : text[position].unicode();
  return {text.mid(position, pair ? 2 : 1),
          QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')};
}

}  // namespace bm
