// The text functions of a run, each held to what it promises: snippets,
// tag stripping, text-between, page names and their cleaning, the colour
// text, placeholder filling, an article's page, and the byte-text helpers
// they stand on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "generator/article.h"
#include "generator/page_encoding.h"
#include "generator/index_list.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "workspace/file_helpers.h"
#include "workspace/project_settings.h"
#include "workspace/text.h"

namespace {

using bm::fuzz::FuzzInput;

constexpr std::string_view kEllipsis = ". . .";
constexpr std::string_view kSpacedEllipsis = " . . .";

// How long a snippet's text is for its cut: characters (code points) when
// the body it came from is UTF-8, bytes otherwise.
std::size_t CutLength(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  }));
}

bool HoldsAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// Whether `part` is `whole` with some bytes left out.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

// The leftmost occurrence of `needle` from `from` on, A-Z matching a-z
// unless `case_sensitive`.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from,
                 bool case_sensitive) {
  for (std::size_t i = from; i <= hay.size() && needle.size() <= hay.size() - i; ++i) {
    const std::string_view here = hay.substr(i, needle.size());
    if (case_sensitive ? here == needle : bm::EqualsIgnoreCase(here, needle)) return i;
  }
  return std::string_view::npos;
}

// TextBetween as its contract says, one byte at a time.
std::string PlainTextBetween(std::string_view text, std::string_view open, std::string_view close,
                             bool include_open, bool case_sensitive) {
  const std::size_t start = Find(text, open, 0, case_sensitive);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + open.size() + 1;
  if (from > text.size()) return {};
  const std::size_t end = Find(text, close, from, case_sensitive);
  if (end == std::string_view::npos) return {};
  const std::size_t first = include_open ? start : start + open.size();
  return std::string(text.substr(first, end - first));
}

// ReplaceAll as its contract says: left to right, an occurrence at a time.
std::string PlainReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, from.size()) == from) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

void CheckSnippet(std::string_view body, int cut) {
  const std::string snippet = bm::MakeSnippet(body, cut);
  const bool utf8 = bm::IsValidUtf8(body);
  const std::size_t limit = static_cast<std::size_t>(std::max(cut, 0));
  // Never longer than its cut plus the dots, and a UTF-8 body's snippet
  // never holds part of a character.
  std::string_view text = snippet;
  if (text.ends_with(kSpacedEllipsis))
    text.remove_suffix(kSpacedEllipsis.size());
  else if (text.ends_with(kEllipsis))
    text.remove_suffix(kEllipsis.size());
  if (utf8) FUZZ_CHECK(bm::IsValidUtf8(snippet));
  FUZZ_CHECK(CutLength(text, utf8) <= limit);
  FUZZ_CHECK(!HoldsAny(snippet, "\r\n>"));
  // Plain text: whole when it fits, cut and dotted when it does not.
  if (!HoldsAny(body, "<>\r\n")) {
    if (CutLength(body, utf8) <= limit)
      FUZZ_CHECK(snippet == body);
    else
      FUZZ_CHECK(snippet.ends_with(kEllipsis) && body.starts_with(text));
  }
  // Line breaks become spaces: never two words glued, never a space at
  // either end from a break.
  if (!HoldsAny(body, "<> ")) FUZZ_CHECK(!snippet.starts_with(' '));
}

void CheckStripTags(std::string_view text) {
  const std::string stripped = bm::StripTags(text);
  FUZZ_CHECK(!HoldsAny(stripped, "\r\n>"));
  FUZZ_CHECK(IsSubsequence(stripped, text));
  FUZZ_CHECK(bm::StripTags(stripped) == stripped);
  if (!HoldsAny(text, "<>\r\n")) FUZZ_CHECK(stripped == text);
}

void CheckTextBetween(std::string_view text, std::string_view open, std::string_view close) {
  for (bool include_open : {false, true}) {
    for (bool case_sensitive : {false, true}) {
      const std::string between = bm::TextBetween(text, open, close, include_open, case_sensitive);
      FUZZ_CHECK(between == PlainTextBetween(text, open, close, include_open, case_sensitive));
    }
  }
}

void CheckCleanName(std::string_view name) {
  const std::string clean = bm::CleanFileName(name);
  FUZZ_CHECK(clean.size() <= name.size());
  FUZZ_CHECK(clean.find('/') == std::string::npos);
  FUZZ_CHECK(clean.find('\0') == std::string::npos);
  for (char c : clean) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' ||
                         c == '+' || c == ' ';
    FUZZ_CHECK(allowed);
  }
  FUZZ_CHECK(bm::CleanFileName(clean) == clean);
}

void CheckPageName(FuzzInput& in, std::string_view title, std::string_view extension) {
  const int row = in.Pick(bm::kNamingCustomPrefix, bm::kNamingJoined);
  const int page = in.Pick(1, 255);
  const bm::OutputNaming naming = row == bm::kNamingCustomPrefix
                                      ? bm::TypeOutputNaming(std::string(title))
                                      : bm::PickOutputNaming(row);
  const std::string name = bm::PageFileName(title, naming, extension, page);
  if (row == bm::kNamingCustomPrefix) {
    FUZZ_CHECK(name == std::string(title) + std::to_string(page) + "." + std::string(extension));
    CheckCleanName(name);
    return;
  }
  // The extension as entered, its "-" taking part in the scheme.
  std::string dot_extension = "." + std::string(extension);
  if (row == bm::kNamingUnderscored) dot_extension = bm::ReplaceAll(dot_extension, "-", "_");
  if (row == bm::kNamingJoined) dot_extension = bm::RemoveAll(dot_extension, '-');
  FUZZ_CHECK(name.ends_with(dot_extension));
  const std::string_view stem =
      std::string_view(name).substr(0, name.size() - dot_extension.size());
  // Never empty, never hidden, only what a name can hold, lower-cased.
  FUZZ_CHECK(!stem.empty() && stem.front() != '.');
  for (char c : stem) {
    FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == '+');
  }
  // One separator between words, none at either end (the stand-in name
  // for a title that leaves nothing is "article-" and the number).
  if (stem != "article-" + std::to_string(page)) {
    if (row != bm::kNamingHyphenated) FUZZ_CHECK(stem.find('-') == std::string_view::npos);
    const char separator = row == bm::kNamingHyphenated ? '-' : '_';
    if (row != bm::kNamingJoined) {
      FUZZ_CHECK(stem.front() != separator && stem.back() != separator);
      FUZZ_CHECK(stem.find(std::string(2, separator)) == std::string_view::npos);
    }
  }
  // A title of ASCII words with single spaces keeps the name it always had.
  const bool plain_words =
      !title.empty() && title.front() != ' ' && title.back() != ' ' &&
      title.find("  ") == std::string_view::npos &&
      std::all_of(title.begin(), title.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ';
      });
  if (plain_words) {
    std::string old = bm::AsciiLower(title);
    old = row == bm::kNamingHyphenated  ? bm::ReplaceAll(old, " ", "-")
          : row == bm::kNamingUnderscored ? bm::ReplaceAll(old, " ", "_")
                                          : bm::RemoveAll(old, ' ');
    FUZZ_CHECK(stem == old);
  }
  // The run names a page from the title its workers made ASCII.
  FUZZ_CHECK(bm::PageFileName(bm::AsciiTitle(title), naming, extension, page) == name);
  CheckCleanName(name);
}

void CheckColorText(std::int32_t color) {
  const std::string text = bm::HtmlColorText(color);
  FUZZ_CHECK(text.size() == 6);
  FUZZ_CHECK(text.find_first_not_of("0123456789abcdef") == std::string::npos);
  // Red, the low byte, comes first.
  const auto value = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
  const auto c = static_cast<std::uint32_t>(color);
  FUZZ_CHECK(value == (((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu)));
}

void CheckPlaceholders(FuzzInput& in, const std::string& text) {
  static constexpr std::string_view kNames[] = {
      bm::kArticleTitlePlaceholder, bm::kArticleTextPlaceholder,
      bm::kArticleKeywordPlaceholder, bm::kUrlPlaceholder,
      bm::kBgColorPlaceholder,       bm::kIndexFileNamePlaceholder,
      bm::kIndexContentsPlaceholder};
  std::vector<std::string> names, values;
  const int count = in.Pick(0, 4);
  for (int i = 0; i < count; ++i) {
    const int pick = in.Pick(0, 7);
    names.push_back(pick < 7 ? std::string(kNames[pick]) : in.Text());
    values.push_back(in.Text());
  }
  std::vector<bm::Placeholder> pairs;
  for (int i = 0; i < count; ++i) pairs.push_back({names[i], values[i]});

  // One step after another, each on what the last one left.
  std::string expected = text;
  for (const bm::Placeholder& pair : pairs) {
    const std::string step = bm::ReplaceAll(expected, pair.name, pair.value);
    FUZZ_CHECK(step == PlainReplaceAll(expected, pair.name, pair.value));
    expected = step;
  }
  FUZZ_CHECK(bm::FillPlaceholders(text, pairs) == expected);
}

void CheckTextHelpers(std::string_view a, std::string_view b) {
  const std::string lower = bm::AsciiLower(a);
  FUZZ_CHECK(lower.size() == a.size());
  FUZZ_CHECK(!HoldsAny(lower, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  FUZZ_CHECK(bm::EqualsIgnoreCase(a, lower));

  const int ab = bm::CaseBlindCompare(a, b), ba = bm::CaseBlindCompare(b, a);
  FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  FUZZ_CHECK((ab == 0) == bm::EqualsIgnoreCase(a, b));
  // One fixed order: exactly one of less, greater or the same bytes.
  const bool less = bm::CaseBlindLess(a, b), greater = bm::CaseBlindLess(b, a);
  FUZZ_CHECK(!(less && greater));
  FUZZ_CHECK((!less && !greater) == (a == b));
  if (ab != 0) FUZZ_CHECK(less == (ab < 0));

  const std::string_view trimmed = bm::TrimSpaces(a);
  FUZZ_CHECK(!trimmed.starts_with(' ') && !trimmed.ends_with(' '));
  FUZZ_CHECK(a.find(trimmed) != std::string_view::npos);
  if (trimmed.empty()) FUZZ_CHECK(a.find_first_not_of(' ') == std::string_view::npos);

  if (!b.empty()) {
    const std::string removed = bm::RemoveAll(a, b.front());
    FUZZ_CHECK(removed.find(b.front()) == std::string::npos);
    FUZZ_CHECK(IsSubsequence(removed, a));
  }

  // Every line end a read leaves is CR LF.
  const std::string lines = bm::NormalizeLineEnds(a);
  for (std::size_t at = lines.find('\r'); at != std::string::npos; at = lines.find('\r', at + 1))
    FUZZ_CHECK(at + 1 < lines.size() && lines[at + 1] == '\n');
}

// The line-end rule a byte at a time: CR LF, a lone CR and a lone LF each
// become CR LF, and the line end closing the text is dropped.
std::string PlainLineEnds(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      text += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (i + 1 < bytes.size()) text += "\r\n";
  }
  return text;
}

// An article's split and its page against the plain steps: the title up to
// the first line end, the body with "<br>" before each line end, then each
// placeholder replaced in its turn over the whole page.
void CheckArticlePage(FuzzInput& in, std::string_view bytes, std::string_view page_template) {
  const std::string lines = PlainLineEnds(bytes);
  FUZZ_CHECK(bm::NormalizeLineEnds(bytes) == lines);
  std::string storage;
  FUZZ_CHECK(bm::NormalizedLineEnds(bytes, &storage) == lines);
  const bm::ArticleText article = bm::SplitArticle(bytes);
  if (article.skipped) return;
  std::string_view text = lines;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t title_end = text.find("\r\n");
  FUZZ_CHECK(title_end != std::string_view::npos);
  FUZZ_CHECK(article.title == text.substr(0, title_end));
  FUZZ_CHECK(article.body == text.substr(title_end + 2));

  const std::string url = in.Text(), color = in.Text(), feed = in.Text();
  bm::ArticleStyle style;
  style.articleTemplate = page_template;
  style.url = url;
  style.color = color;
  style.indexName = "index.html";
  style.feedUrl = feed;
  style.cutLength = in.Pick(0, 40);
  style.utf8ArticlePage = in.Bool();
  style.utf8IndexPage = in.Bool();
  const bm::MadePage made = bm::MakePage(style, article, "2026-12-13");

  std::string converted;
  const std::string title(bm::ForPage(style.utf8ArticlePage, article.title, &converted));
  const std::string body = PlainReplaceAll(
      bm::ForPage(style.utf8ArticlePage, article.body, &converted), "\r\n", "<br>\r\n");
  // In the order the page fills them: an article without tags fills
  // "%TAGS%" with nothing.
  const std::string values[] = {"2026-12-13", feed, "", title, body, bm::LowerText(title),
                                url, color, "index.html"};
  static_assert(std::size(values) == bm::kArticlePagePlaceholders.size());
  std::string page(page_template);
  for (std::size_t i = 0; i < std::size(values); ++i)
    page = PlainReplaceAll(page, bm::kArticlePagePlaceholders[i], values[i]);
  FUZZ_CHECK(made.page == page + "\r\n");
  FUZZ_CHECK(made.snippet.has_value() == (style.cutLength > 0));
  if (made.snippet) {
    const std::string index_body = PlainReplaceAll(
        bm::ForPage(style.utf8IndexPage, article.body, &converted), "\r\n", "<br>\r\n");
    FUZZ_CHECK(*made.snippet == bm::MakeSnippet(index_body, style.cutLength));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool row_cut = in.Bool();
  const int cut = row_cut ? bm::SnippetCutLength(in.Pick(0, 9)) : in.Pick(-2, 60);
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = (bits << 8) | in.Byte();
  const auto color = static_cast<std::int32_t>(bits);
  const std::string a = in.Text(), b = in.Text(), c = in.Text();

  CheckSnippet(a, cut);
  CheckStripTags(a);
  CheckTextBetween(a, b, c);
  CheckPageName(in, a, b);
  CheckCleanName(c);
  CheckColorText(color);
  CheckTextHelpers(a, b);
  CheckPlaceholders(in, a);
  CheckArticlePage(in, a, b);
  return 0;
}
