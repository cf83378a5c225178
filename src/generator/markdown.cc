#include "generator/markdown.h"

#include <cmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "generator/index_list.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"

namespace bm {
namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// Up to three spaces that may stand before a heading marker or underline.
std::string_view SkipIndent(std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < 3 && spaces < line.size() && line[spaces] == ' ') ++spaces;
  return line.substr(spaces);
}

// The text of an ATX heading line ("## Title ##" gives "Title"), or nothing
// when the line is no ATX heading.
std::optional<std::string_view> AtxHeadingText(std::string_view line) {
  line = SkipIndent(line);
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  if (level == 0 || level > 6) return std::nullopt;
  if (level < line.size() && !IsSpaceOrTab(line[level])) return std::nullopt;  // "#tag"
  std::string_view text = TrimSpacesAndTabs(line.substr(level));
  // A closing run of "#" counts only after a space or tab, or as the whole
  // text: "C#" keeps its "#".
  const std::size_t run = text.find_last_not_of('#');
  if (run == std::string_view::npos) return std::string_view();
  if (run + 1 < text.size() && IsSpaceOrTab(text[run]))
    text = TrimSpacesAndTabs(text.substr(0, run + 1));
  return text;
}

// True when `line` underlines the line above it as a setext heading: a run
// of "=" or of "-", nothing else but spaces and tabs.
bool IsSetextUnderline(std::string_view line) {
  line = TrimSpacesAndTabs(SkipIndent(line));
  if (line.empty() || (line.front() != '=' && line.front() != '-')) return false;
  return line.find_first_not_of(line.front()) == std::string_view::npos;
}

// The length of the line end at `at` (CR LF, CR or LF), or 0.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

// The byte length of the character starting `text` (valid UTF-8), or of the
// entity starting it ("&amp;", "&#233;"), so a cut never splits either.
std::size_t UnitLength(std::string_view text) {
  if (text.front() == '&') {
    constexpr std::size_t kLongestEntity = 32;
    std::size_t i = 1;
    while (i < text.size() && i < kLongestEntity && (IsAsciiAlnum(text[i]) || text[i] == '#')) ++i;
    if (i > 1 && i < text.size() && text[i] == ';') return i + 1;
    return 1;
  }
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size());
}

// The text `html` shows: line ends, tabs and runs of spaces as one space
// (so lines and blocks do not run together once their tags are gone), tags
// removed by StripTags, no space at either end.
std::string ShownText(std::string_view html) {
  std::string text(html);
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  text = StripTags(text);
  std::size_t kept = 0;
  for (char c : text)
    if (c != ' ' || (kept > 0 && text[kept - 1] != ' ')) text[kept++] = c;
  text.resize(kept);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool IsMarkdownFileName(std::string_view file_name) {
  return file_name.size() >= 3 && EqualsIgnoreCase(file_name.substr(file_name.size() - 3), ".md");
}

std::optional<MarkdownArticle> SplitMarkdownArticle(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  MarkdownArticle article;
  std::string converted;
  if (!IsValidUtf8(bytes)) {
    converted = Cp1252ToUtf8(bytes);
    bytes = converted;
    article.fromCp1252 = true;
  }
  const std::size_t title_end = bytes.find_first_of("\r\n");
  if (title_end == std::string_view::npos) return std::nullopt;
  const std::size_t body_start = title_end + LineEndAt(bytes, title_end);
  // A line end that closes the file makes no second line.
  if (body_start == bytes.size()) return std::nullopt;

  const std::string_view title_line = bytes.substr(0, title_end);
  std::string_view body = bytes.substr(body_start);
  if (const std::optional<std::string_view> heading = AtxHeadingText(title_line)) {
    article.title = *heading;
  } else {
    article.title = title_line;
    // "Title" over "=====" is a heading too; the underline is no part of
    // the body.
    const std::size_t underline_end = std::min(body.find_first_of("\r\n"), body.size());
    if (!TrimSpacesAndTabs(title_line).empty() && IsSetextUnderline(body.substr(0, underline_end)))
      body.remove_prefix(underline_end + LineEndAt(body, underline_end));
  }
  article.body = body;
  return article;
}

std::string RenderMarkdown(std::string_view body) {
  const std::unique_ptr<char, decltype(&std::free)> html(
      cmark_markdown_to_html(body.data(), body.size(), CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8),
      &std::free);
  if (!html) return {};
  return NormalizeLineEnds(html.get());
}

std::string MarkdownSnippet(std::string_view html, int cut_length) {
  std::string converted;
  if (!IsValidUtf8(html)) {
    converted = Cp1252ToUtf8(html);
    html = converted;
  }
  const std::size_t wanted = static_cast<std::size_t>(std::max(cut_length, 0));
  // Only the start of a long page is looked at: a part of it that ends with
  // a tag's ">" and shows more than the cut shows the same first characters
  // as the whole page. The part doubles until it does.
  std::size_t part = 4 * wanted + 256;
  std::string shown;
  std::size_t cut = 0;
  for (;;) {
    std::size_t end = html.size();
    if (part < html.size()) end = std::min(html.find('>', part), html.size() - 1) + 1;
    shown = ShownText(html.substr(0, end));
    std::size_t units = 0;
    for (cut = 0; units < wanted && cut < shown.size(); ++units)
      cut += UnitLength(std::string_view(shown).substr(cut));
    if (end == html.size() || cut < shown.size()) break;
    part *= 2;
  }
  shown.resize(cut);
  shown += ". . .";
  return shown;
}

}  // namespace bm
