// The text functions of a run, each held to what it promises: snippets,
// tag stripping, text-between, page names and their cleaning, the colour
// text, placeholder filling, and the byte-text helpers they stand on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "generator/index_list.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "workspace/file_helpers.h"
#include "workspace/project_settings.h"
#include "workspace/text.h"

namespace {

using bm::fuzz::FuzzInput;

constexpr std::string_view kEllipsis = ". . .";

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
  FUZZ_CHECK(snippet.ends_with(kEllipsis));
  const std::string_view text = std::string_view(snippet).substr(0, snippet.size() - kEllipsis.size());
  // Never longer than its cut plus ". . .", and a UTF-8 body's snippet never
  // holds part of a character.
  const bool utf8 = bm::IsValidUtf8(body);
  if (utf8) FUZZ_CHECK(bm::IsValidUtf8(text));
  FUZZ_CHECK(CutLength(text, utf8) <= static_cast<std::size_t>(std::max(cut, 0)));
  FUZZ_CHECK(!HoldsAny(text, "\r\n>"));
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
  const std::string dot_extension = "." + std::string(extension);
  switch (row) {
    case bm::kNamingHyphenated: {
      FUZZ_CHECK(name.size() == title.size() + dot_extension.size());
      FUZZ_CHECK(name.ends_with(dot_extension));
      const std::string_view from_title = std::string_view(name).substr(0, title.size());
      FUZZ_CHECK(!HoldsAny(from_title, " ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
      break;
    }
    case bm::kNamingUnderscored:
    case bm::kNamingJoined: {
      // The hyphenated name with every "-" turned into "_", or removed.
      const std::string hyphenated =
          bm::PageFileName(title, bm::PickOutputNaming(bm::kNamingHyphenated), extension, page);
      FUZZ_CHECK(name == (row == bm::kNamingUnderscored ? bm::ReplaceAll(hyphenated, "-", "_")
                                                        : bm::RemoveAll(hyphenated, '-')));
      FUZZ_CHECK(name.find('-') == std::string::npos);
      break;
    }
    default:
      FUZZ_CHECK(name == std::string(title) + std::to_string(page) + dot_extension);
  }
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
  return 0;
}
