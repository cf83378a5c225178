#include "generator/page_encoding.h"

#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kCharset = "charset";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_';
}

// Whether the text after a "charset" names UTF-8: "=", then "utf-8" or
// "utf8", each part with optional spaces before it, the name optionally
// quoted, and no further name character after it.
bool NamesUtf8(std::string_view rest) {
  std::size_t at = 0;
  while (at < rest.size() && IsBlank(rest[at])) ++at;
  if (at >= rest.size() || rest[at] != '=') return false;
  ++at;
  while (at < rest.size() && IsBlank(rest[at])) ++at;
  if (at < rest.size() && (rest[at] == '"' || rest[at] == '\'')) ++at;
  for (std::string_view name : {std::string_view("utf-8"), std::string_view("utf8")}) {
    const std::string_view here = rest.substr(at, name.size());
    if (EqualsIgnoreCase(here, name) &&
        (at + name.size() == rest.size() || !IsNameChar(rest[at + name.size()])))
      return true;
  }
  return false;
}

bool DeclaresUtf8(std::string_view text) {
  // Lower-casing A-Z moves no byte: positions in the copy hold in the text.
  const std::string lowered = AsciiLower(text);
  for (std::size_t at = lowered.find(kCharset); at != std::string::npos;
       at = lowered.find(kCharset, at + 1)) {
    if (NamesUtf8(std::string_view(text).substr(at + kCharset.size()))) return true;
  }
  return false;
}

}  // namespace

bool IsUtf8Template(std::string_view template_text) {
  if (!IsAscii(template_text) && IsValidUtf8(template_text)) return true;
  return DeclaresUtf8(template_text);
}

std::string_view ForPage(bool utf8_page, std::string_view text, std::string* storage) {
  if (!utf8_page || IsValidUtf8(text)) return text;
  *storage = Cp1252ToUtf8(text);
  return *storage;
}

}  // namespace bm
