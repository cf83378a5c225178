/*
 * Escapes text for XML and HTML output. AppendXmlText picks the input's encoding, using UTF-8
 * unless `cp1252` is set or the text fails to validate and otherwise converting from Windows-1252.
 * It then hands UTF-8 to AppendUtf8, which decodes one code point at a time, drops what XML 1.0
 * cannot hold and writes the five markup characters as entities. HtmlEscaped works byte by byte
 * and escapes three characters only.
 */
#include "generator/xml_text.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "workspace/text.h"

namespace bm {
namespace {

bool XmlCanHold(UChar32 c) {
  // Below U+0020 only tab, LF and CR pass.
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// Appends valid UTF-8 `text` as character data.
void AppendUtf8(std::string* out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    // U8_NEXT moves `i` past the whole sequence and sets `c` negative for an ill-formed one, which
    // is dropped.
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !XmlCanHold(c)) continue;
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&apos;"; break;
      default:
        // The code point's own bytes are copied from the input, so nothing is re-encoded.
        out->append(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
}

}  // namespace

void AppendXmlText(std::string* out, std::string_view text, bool cp1252) {
  // Room for an eighth more than the input, for entities: appending 80 bytes reserves 90 beyond
  // what `out` holds.
  out->reserve(out->size() + text.size() + text.size() / 8);
  if (!cp1252 && IsValidUtf8(text)) {
    AppendUtf8(out, text);
    return;
  }
  AppendUtf8(out, Cp1252ToUtf8(text));
}

std::string XmlText(std::string_view text, bool cp1252) {
  std::string out;
  AppendXmlText(&out, text, cp1252);
  return out;
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace bm
