/*
 * Pure string rules for the preview server: turning a request path into checked names, accepting
 * Host headers, picking a content type, placing text before a page's body end tag and escaping
 * text for HTML. Letter case is folded for ASCII only, through Lower, so every comparison works
 * byte by byte whatever the locale. No function touches the file system or shared state.
 * OpenServedFile resolves the segments that ParseRequestPath yields.
 */
#include "live_preview/serving_rules.h"

#include <array>
#include <cstddef>

#include "workspace/text.h"  // HexDigitValue, inline

namespace bm {
namespace {

// ASCII only: the bytes of UTF-8 names, such as 0xC3 in "café", are left as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first, so "htm" never matches "html" as a prefix.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

RequestPath ParseRequestPath(std::string_view raw_path) {
  RequestPath result;
  if (raw_path.empty() || raw_path.front() != '/') return result;  // kMalformed

  std::string decoded;
  decoded.reserve(raw_path.size());
  for (std::size_t i = 0; i < raw_path.size(); ++i) {
    if (raw_path[i] != '%') {
      decoded.push_back(raw_path[i]);
      continue;
    }
    // An escape needs two characters after the "%". For "/%2" (size 3, i 1), 3 >= 3 refuses it as
    // malformed.
    if (i + 2 >= raw_path.size()) return result;
    const int high = HexDigitValue(raw_path[i + 1]);
    const int low = HexDigitValue(raw_path[i + 2]);
    if (high < 0 || low < 0) return result;
    // Once decoded, a "/" or "." is the same as a literal one, which lets the split below catch
    // "..%2f".
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }

  // From here on, every early return is a refusal rather than a malformed path.
  result.verdict = PathVerdict::kForbidden;
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos)
    return result;
  std::size_t start = 0;
  // The <= walks one name past the last "/", so "/a" yields "a", and "/a/" ends on an empty name,
  // which is skipped.
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view name = std::string_view(decoded).substr(start, end - start);
    if (!name.empty()) {
      // Clearing keeps a refused path from carrying the names parsed before the bad one, as in
      // "/a/../secret".
      if (name.front() == '.') {  // ".", "..", and hidden files
        result.segments.clear();
        return result;
      }
      result.segments.emplace_back(name);
    }
    start = end + 1;
  }
  // decoded is never empty here, because its first byte is the leading "/" checked above.
  result.folder = decoded.back() == '/';
  result.verdict = PathVerdict::kServe;
  return result;
}

bool IsLoopbackHost(std::string_view host, int port) {
  std::string_view name = host;
  // Both are found with rfind. In "[::1]:8642" the colon after "]" starts the port, while in
  // "[::1]" every colon is inside the brackets and no port is read.
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    if (host.substr(colon + 1) != std::to_string(port)) return false;
    name = host.substr(0, colon);
  } else if (port != 80) {
    return false;
  }
  return name == "127.0.0.1" || name == "[::1]" || EqualsIgnoringCase(name, "localhost");
}

std::string_view ContentTypeFor(std::string_view name, std::string_view page_extension) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // dot == 0 is a hidden name such as ".css", which counts as having no extension.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  const std::string_view extension = base.substr(dot + 1);
  // The empty check keeps a name ending in "." (an empty extension) from matching an empty
  // page_extension.
  if (EqualsIgnoringCase(extension, "html") || EqualsIgnoringCase(extension, "htm") ||
      (!page_extension.empty() && EqualsIgnoringCase(extension, page_extension)))
    return "text/html";
  // This is checked before the table, whose "xml" row would otherwise give application/xml.
  if (EqualsIgnoringCase(base, "feed.xml")) return "application/atom+xml";

  struct Type {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Type, 25> kTypes = {{
      {"css", "text/css"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"xml", "application/xml"},
      {"txt", "text/plain"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"pdf", "application/pdf"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},
      {"wasm", "application/wasm"},
      {"zip", "application/zip"},
  }};
  for (const Type& type : kTypes)
    if (EqualsIgnoringCase(extension, type.extension)) return type.type;
  return "application/octet-stream";
}

bool IsHtmlType(std::string_view content_type) { return content_type == "text/html"; }

std::string InsertBeforeBodyEnd(std::string_view page, std::string_view insert) {
  constexpr std::string_view kTag = "</body";
  std::size_t at = page.size();
  // The scan runs from the end, so the last match wins. A page shorter than the tag skips the
  // loop, and at stays at the end.
  for (std::size_t i = page.size(); i >= kTag.size(); --i) {
    const std::size_t start = i - kTag.size();
    if (!EqualsIgnoringCase(page.substr(start, kTag.size()), kTag)) continue;
    // "</body>" or "</body >", not "</bodyguard>".
    if (i == page.size() || page[i] == '>' || IsSpace(page[i])) {
      at = start;
      break;
    }
  }
  std::string result;
  result.reserve(page.size() + insert.size());
  result.append(page.substr(0, at)).append(insert).append(page.substr(at));
  return result;
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Bytes outside ASCII pass through unchanged, so UTF-8 text stays intact.
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped.push_back(c);
    }
  }
  return escaped;
}

}  // namespace bm
