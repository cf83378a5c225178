#include "generator/markdown.h"

#include <cmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// Where cmark's nodes and buffers for one body come from: blocks of this
// thread's own, handed out in order and taken back all at once when the
// body is rendered. cmark allocates every node and every growing buffer on
// its own, and through the system's allocator that was a third of the
// time a run spent on a Markdown article. cmark's allocator has no context,
// so each thread keeps its arena in a thread_local.
class Arena {
 public:
  static cmark_mem* Allocator() {
    static cmark_mem mem = {&Calloc, &Realloc, &Free};
    return &mem;
  }
  // Everything handed out is taken back. One block of the usual size is
  // kept for the next body; the blocks a long body needed are let go.
  static void Reset() {
    Arena& arena = Of();
    if (!arena.blocks_.empty() && arena.blocks_.front().size != kBlock) arena.blocks_.clear();
    arena.blocks_.resize(std::min<std::size_t>(arena.blocks_.size(), 1));
    arena.used_ = 0;
    arena.last_ = nullptr;
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kHeader = kAlign;  // holds the size, for realloc
  static constexpr std::size_t kBlock = 1024 * 1024;  // a body of 100 KB or so

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };

  static Arena& Of() {
    thread_local Arena arena;
    return arena;
  }
  static std::size_t SizeOf(void* p) {
    std::size_t size;
    std::memcpy(&size, static_cast<std::byte*>(p) - kHeader, sizeof size);
    return size;
  }

  void* Take(std::size_t size) {
    const std::size_t need = kHeader + (size + kAlign - 1) / kAlign * kAlign;
    if (blocks_.empty() || used_ + need > blocks_.back().size) {
      const std::size_t block = std::max(kBlock, need);
      blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(block), block});
      used_ = 0;
    }
    std::byte* at = blocks_.back().bytes.get() + used_;
    std::memcpy(at, &size, sizeof size);
    used_ += need;
    last_ = at + kHeader;
    return last_;
  }

  static void* Calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / 2 / size) std::abort();  // as cmark's own does
    void* p = Of().Take(count * size);
    std::memset(p, 0, count * size);
    return p;
  }
  static void* Realloc(void* p, std::size_t size) {
    if (size > SIZE_MAX / 2) std::abort();
    Arena& arena = Of();
    if (!p) return arena.Take(size);
    const std::size_t old = SizeOf(p);
    // A buffer that grows is most often the last thing handed out: it
    // grows where it stands when its block has room.
    if (p == arena.last_) {
      const std::size_t start = static_cast<std::size_t>(
          static_cast<std::byte*>(p) - arena.blocks_.back().bytes.get());
      const std::size_t end = start + (size + kAlign - 1) / kAlign * kAlign;
      if (end <= arena.blocks_.back().size) {
        std::memcpy(static_cast<std::byte*>(p) - kHeader, &size, sizeof size);
        arena.used_ = end;
        return p;
      }
    }
    void* moved = arena.Take(size);
    std::memcpy(moved, p, std::min(old, size));
    return moved;
  }
  static void Free(void*) {}

  std::vector<Block> blocks_;
  std::size_t used_ = 0;     // bytes handed out of the last block
  std::byte* last_ = nullptr;  // the last thing handed out
};

// `html` as cmark writes it (lines ended by LF) with CR LF line ends and no
// line end after the last line, as NormalizeLineEnds gives it.
std::string WithCrLf(std::string_view html) {
  std::string text;
  text.reserve(html.size() + html.size() / 16);
  std::size_t line = 0;
  for (std::size_t at = 0; at < html.size(); ++at) {
    const char c = html[at];
    if (c != '\r' && c != '\n') continue;
    text.append(html.substr(line, at - line));
    if (c == '\r' && at + 1 < html.size() && html[at + 1] == '\n') ++at;
    if (at + 1 < html.size()) text.append(kCrLf);
    line = at + 1;
  }
  text.append(html.substr(line));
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
  constexpr int kOptions = CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8;
  cmark_parser* parser = cmark_parser_new_with_mem(kOptions, Arena::Allocator());
  cmark_parser_feed(parser, body.data(), body.size());
  cmark_node* document = cmark_parser_finish(parser);
  // The page comes from the document's allocator, the arena, too.
  const char* html = document ? cmark_render_html(document, kOptions) : nullptr;
  std::string page = html ? WithCrLf(html) : std::string();
  if (document) cmark_node_free(document);
  cmark_parser_free(parser);
  Arena::Reset();
  return page;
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
  // As for a text article, " . . ." follows only a cut that left text out.
  const bool cut_short = cut < shown.size();
  shown.resize(cut);
  if (cut_short) shown += shown.empty() ? ". . ." : " . . .";
  return shown;
}

}  // namespace bm
