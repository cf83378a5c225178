#include "generator/index_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "generator/placeholders.h"
#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kItemEnd = "<br>\r\n";
constexpr std::string_view kSpacing = "<br>";
// Blocks start small and double up to the full size, so a small site does
// not pay for a large one's block.
constexpr std::size_t kFirstBlockSize = std::size_t{1} << 14;
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Eight lowered bytes of `text` from `offset` as one number that orders as
// the bytes do; bytes past the end count as 0.
std::uint64_t LoweredKey(std::string_view text, std::size_t offset) {
  std::uint64_t key = 0;
  for (std::size_t i = offset; i < offset + 8; ++i) {
    const auto byte = i < text.size() ? static_cast<unsigned char>(AsciiLower(text[i])) : 0u;
    key = (key << 8) | byte;
  }
  return key;
}

bool HasLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// TextBetween as a view into `text`.
std::string_view Between(std::string_view text, std::string_view open, std::string_view close,
                         bool include_open, bool case_sensitive) {
  // Lower-casing moves no character, so positions found in the lowered copy
  // hold in the text. Delimiters without letters match the same either way.
  std::string lowered_text, lowered_open, lowered_close;
  std::string_view search = text;
  if (!case_sensitive && (HasLetter(open) || HasLetter(close))) {
    lowered_text = AsciiLower(text);
    lowered_open = AsciiLower(open);
    lowered_close = AsciiLower(close);
    search = lowered_text;
    open = lowered_open;
    close = lowered_close;
  }
  const std::size_t start = search.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + open.size() + 1;
  if (from > search.size()) return {};
  const std::size_t end = search.find(close, from);
  if (end == std::string_view::npos) return {};
  const std::size_t first = include_open ? start : start + open.size();
  return text.substr(first, end - first);
}

}  // namespace

std::string LinkItem(std::string_view file_name, std::string_view title, bool br_before) {
  std::string item;
  item.reserve(file_name.size() + title.size() + 20);
  if (br_before) item += "<br>";
  item += "<a href=\"";
  item += file_name;
  item += "\">";
  item += title;
  item += "</a>";
  return item;
}

char* IndexList::Reserve(std::size_t size) {
  if (size > kBlockSize / 4) {
    // A large entry gets a block of its own; the current block stays open.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    return blocks_.back().get();
  }
  if (!block_ || block_size_ - block_used_ < size) {
    block_size_ = std::max(block_ ? std::min(2 * block_size_, kBlockSize) : kFirstBlockSize, size);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_ = blocks_.back().get();
    block_used_ = 0;
  }
  char* text = block_ + block_used_;
  block_used_ += size;
  return text;
}

void IndexList::Add(const IndexEntry& entry) {
  std::size_t size = entry.linkItem.size() + kItemEnd.size();
  if (entry.snippetItem) size += entry.snippetItem->size() + kItemEnd.size();
  char* text = Reserve(size);
  char* p = text;
  auto put = [&p](std::string_view part) {
    std::memcpy(p, part.data(), part.size());
    p += part.size();
  };
  put(entry.linkItem);
  put(kItemEnd);
  if (entry.snippetItem) {
    put(*entry.snippetItem);
    put(kItemEnd);
  }
  slots_.push_back({text, size, entry.linkItem.size()});
}

std::vector<std::string_view> IndexList::EntryTexts(bool alphabetize) const {
  std::vector<std::string_view> texts;
  texts.reserve(single_spaced_ ? 2 * slots_.size() : slots_.size());
  auto emit = [this, &texts](const Slot& slot) {
    if (single_spaced_ && !texts.empty()) texts.push_back(kSpacing);
    texts.emplace_back(slot.text, slot.size);
  };
  if (!alphabetize) {
    for (const Slot& slot : slots_) emit(slot);
    return texts;
  }
  // Comparing link items in place would reach all over the blocks; each
  // item instead carries sixteen of its lowered bytes, taken after the
  // prefix that all items share, and the texts are read only on a tie.
  // Equal items keep the order they came in through their index.
  auto link = [this](std::size_t i) {
    return std::string_view(slots_[i].text, slots_[i].link_size);
  };
  std::size_t shared = slots_.empty() ? 0 : link(0).size();
  for (std::size_t i = 1; i < slots_.size() && shared > 0; ++i) {
    const std::string_view a = link(0), b = link(i);
    std::size_t n = 0;
    while (n < shared && n < b.size() && AsciiLower(a[n]) == AsciiLower(b[n])) ++n;
    shared = n;
  }
  struct Item {
    std::uint64_t key[2];
    std::size_t index;
  };
  std::vector<Item> order;
  order.reserve(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i)
    order.push_back({{LoweredKey(link(i), shared), LoweredKey(link(i), shared + 8)}, i});
  std::sort(order.begin(), order.end(), [&link](const Item& a, const Item& b) {
    if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
    if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
    const int order = CaseBlindCompare(link(a.index), link(b.index));
    return order != 0 ? order < 0 : a.index < b.index;
  });
  for (const Item& item : order) emit(slots_[item.index]);
  return texts;
}

std::string IndexList::Contents(bool alphabetize) const {
  std::string contents;
  for (std::string_view text : EntryTexts(alphabetize)) contents += text;
  return contents;
}

// The index contents are never searched as one text. "%URL%" and "%BGCOLOR%"
// hold neither "<" nor LF, while every entry begins with the "<" of its link
// item and ends with the LF of "<br>" CR LF, and the spacing between entries
// is "<br>"; so no occurrence, before or after the URL goes in, can straddle
// the template and the contents or two pieces, and filling each piece alone
// gives the same page as filling the whole. Only an empty list lets template text meet template text.
IndexPage::IndexPage(std::string_view index_template, const IndexList& list, bool alphabetize,
                     std::string_view url, std::string_view color)
    : url_(url), color_(color) {
  if (list.empty()) {
    const auto pairs = Paired(kIndexPagePlaceholders, {"", url, color});
    owned_.push_back(FillPlaceholders(index_template, pairs));
    pieces_.push_back(owned_.back());
    pieces_.push_back(kCrLf);
    return;
  }

  const std::vector<std::string_view> entries = list.EntryTexts(alphabetize);
  std::size_t start = 0;
  for (;;) {
    const std::size_t hit = index_template.find(kIndexContentsPlaceholder, start);
    const std::string_view part = index_template.substr(
        start, hit == std::string_view::npos ? std::string_view::npos : hit - start);
    if (!part.empty()) pieces_.push_back(Substituted(part));
    if (hit == std::string_view::npos) break;
    for (std::string_view entry : entries) pieces_.push_back(Substituted(entry));
    start = hit + kIndexContentsPlaceholder.size();
  }
  pieces_.push_back(kCrLf);
}

std::string_view IndexPage::Substituted(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return text;
  const Placeholder pairs[] = {{kUrlPlaceholder, url_}, {kBgColorPlaceholder, color_}};
  std::string filled = FillPlaceholders(text, pairs);
  if (filled == text) return text;
  owned_.push_back(std::move(filled));
  return owned_.back();
}

std::string IndexPage::Text() const {
  std::string text;
  for (std::string_view piece : pieces_) text += piece;
  return text;
}

std::string MakeSnippet(std::string_view body, int cut_length) {
  std::string cut(
      body.substr(0, CharacterPrefix(body, static_cast<std::size_t>(std::max(cut_length, 0)))));
  // The first "<br>" CR LF in any letter case; "<", ">", CR and LF have no case.
  for (std::size_t at = cut.find('<'); at != std::string::npos; at = cut.find('<', at + 1)) {
    if (EqualsIgnoreCase(std::string_view(cut).substr(at, kItemEnd.size()), kItemEnd)) {
      cut.erase(at, kItemEnd.size());
      break;
    }
  }
  std::string snippet = StripTags(cut);
  snippet += ". . .";
  return snippet;
}

std::string StripTags(std::string_view text) {
  std::string stripped(text);
  for (;;) {
    // The fragment points into the text, which stays whole until replaced.
    const std::string_view fragment = Between(stripped, "<", ">", true, false);
    if (fragment.empty()) break;
    stripped = ReplaceAll(stripped, fragment, "");
  }
  // Every ">", LF and CR goes, in one pass.
  std::size_t kept = 0;
  for (char c : stripped)
    if (c != '>' && c != '\n' && c != '\r') stripped[kept++] = c;
  stripped.resize(kept);
  return stripped;
}

std::string TextBetween(std::string_view text, std::string_view open, std::string_view close,
                        bool include_open, bool case_sensitive) {
  return std::string(Between(text, open, close, include_open, case_sensitive));
}

}  // namespace bm
