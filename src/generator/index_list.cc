#include "generator/index_list.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "generator/placeholders.h"
#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kItemEnd = "<br>\r\n";
constexpr std::string_view kSpacing = "<br>";
constexpr std::string_view kLinkOpen = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
// Blocks start small and double up to the full size, so a small site does
// not pay for a large one's block.
constexpr std::size_t kFirstBlockSize = std::size_t{1} << 14;
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

std::uint32_t Size32(std::size_t size) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

// The collation keys of titles, side by side in blocks, so a hundred
// thousand keys cost little more than their bytes. A key orders as its
// title does when keys are compared as bytes.
class SortKeys {
 public:
  SortKeys() {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("", &status);  // the root locale
    if (U_FAILURE(status)) {
      ucol_close(collator_);
      collator_ = nullptr;
    }
  }
  ~SortKeys() { ucol_close(collator_); }
  SortKeys(const SortKeys&) = delete;
  SortKeys& operator=(const SortKeys&) = delete;

  // The key of `title`. Without a collator (ICU's data missing), the title
  // with A-Z lowered stands in.
  std::string_view Make(std::string_view title) {
    if (!collator_) {
      std::uint8_t* key = Reserve(title.size());
      for (std::size_t i = 0; i < title.size(); ++i)
        key[i] = static_cast<std::uint8_t>(AsciiLower(title[i]));
      return Keep(key, title.size());
    }
    DecodeTextInto(title, &utf16_);
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(utf16_.size(), std::numeric_limits<std::int32_t>::max() / 4));
    // Most keys take less than two bytes a character; a longer one is made
    // again with the room it asked for.
    std::size_t room = 2 * static_cast<std::size_t>(length) + 16;
    std::uint8_t* key = Reserve(room);
    std::int32_t needed = ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(utf16_.data()),
                                          length, key, static_cast<std::int32_t>(room));
    if (static_cast<std::size_t>(needed) > room) {
      room = static_cast<std::size_t>(needed);
      key = Reserve(room);
      needed = ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(utf16_.data()), length,
                               key, static_cast<std::int32_t>(room));
    }
    // The key's closing 0 is left out: keys then compare as byte strings.
    return Keep(key, needed > 0 ? static_cast<std::size_t>(needed) - 1 : 0);
  }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;

  // Room for `size` bytes at the end of the current block, or in a new one.
  std::uint8_t* Reserve(std::size_t size) {
    if (blocks_.empty() || block_size_ - used_ < size) {
      block_size_ = std::max(kBlockSize, size);
      blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(block_size_));
      used_ = 0;
    }
    return blocks_.back().get() + used_;
  }
  std::string_view Keep(const std::uint8_t* key, std::size_t size) {
    used_ += size;
    return {reinterpret_cast<const char*>(key), size};
  }

  UCollator* collator_ = nullptr;
  std::u16string utf16_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t block_size_ = 0;
  std::size_t used_ = 0;
};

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
  const std::size_t snippet_size = entry.snippetItem ? entry.snippetItem->size() : 0;
  char* text = Reserve(entry.pageName.size() + entry.title.size() + snippet_size);
  char* p = text;
  const auto put = [&p](std::string_view part) {
    if (!part.empty()) std::memcpy(p, part.data(), part.size());
    const std::string_view copy(p, part.size());
    p += part.size();
    return copy;
  };
  const std::string_view name = put(entry.pageName);
  const std::string_view title = put(entry.title);
  std::optional<std::string_view> snippet;
  if (entry.snippetItem) snippet = put(*entry.snippetItem);
  AddViews(name, title, snippet);
}

void IndexList::AddViews(std::string_view page_name, std::string_view title,
                         std::optional<std::string_view> snippet_item) {
  // A snippet item that is empty still has its "<br>" CR LF: it points
  // somewhere, even where its view points nowhere.
  static constexpr char kNowhere = 0;
  slots_.push_back({page_name, title,
                    snippet_item ? (snippet_item->data() ? snippet_item->data() : &kNowhere)
                                 : nullptr,
                    snippet_item ? snippet_item->size() : 0});
}

void IndexList::Clear() {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  std::vector<Slot>().swap(slots_);
  block_ = nullptr;
  block_size_ = block_used_ = 0;
}

std::vector<std::size_t> IndexList::Order(bool alphabetize) const {
  std::vector<std::size_t> order(slots_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!alphabetize) return order;
  // Each title's collation key is made once; the sort compares keys as
  // bytes, and reads the page names only when two titles collate equal.
  struct Item {
    const char* key;
    std::uint32_t key_size;
    std::uint32_t index;
  };
  std::vector<Item> items(slots_.size());
  const auto make_keys = [&](SortKeys& keys, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const std::string_view key = keys.Make(slots_[i].title);
      items[i] = {key.data(), Size32(key.size()), static_cast<std::uint32_t>(i)};
    }
  };
  // Making the keys is most of the work: a long list has the first half of
  // its keys made on a thread of its own, by a collator of its own.
  constexpr std::size_t kKeysOnTwoThreads = 4096;
  const std::size_t half = slots_.size() >= kKeysOnTwoThreads ? slots_.size() / 2 : 0;
  SortKeys keys;
  std::optional<SortKeys> first_keys;
  if (half > 0) first_keys.emplace();
  {
    std::thread first;
    if (half > 0) first = std::thread([&] { make_keys(*first_keys, 0, half); });
    make_keys(keys, half, slots_.size());
    if (first.joinable()) first.join();
  }
  std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    const int by_title = std::string_view(a.key, a.key_size).compare({b.key, b.key_size});
    if (by_title != 0) return by_title < 0;
    const int by_name = slots_[a.index].name.compare(slots_[b.index].name);
    return by_name != 0 ? by_name < 0 : a.index < b.index;
  });
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
  return order;
}

void IndexList::AppendContents(std::span<const std::size_t> order,
                               std::vector<std::string_view>* pieces) const {
  static constexpr std::string_view kLinkEnd = "</a><br>\r\n";
  // Room for the entries and for a little that may follow them (the rest
  // of a page), so a hundred thousand views are not moved once more.
  pieces->reserve(pieces->size() + order.size() * (single_spaced_ ? 8 : 7) + 16);
  bool first = true;
  for (const std::size_t i : order) {
    const Slot& slot = slots_[i];
    if (single_spaced_ && !first) pieces->push_back(kSpacing);
    first = false;
    for (std::string_view part : {kLinkOpen, slot.name, kLinkMiddle, slot.title, kLinkEnd})
      pieces->push_back(part);
    if (slot.snippet) {
      pieces->emplace_back(slot.snippet, slot.snippetSize);
      pieces->push_back(kItemEnd);
    }
  }
}

std::string IndexList::Contents(bool alphabetize) const {
  std::vector<std::string_view> pieces;
  AppendContents(Order(alphabetize), &pieces);
  std::string contents;
  for (std::string_view piece : pieces) contents += piece;
  return contents;
}

std::string IndexList::EntryText(std::size_t entry) const {
  IndexList one;
  const Slot& slot = slots_[entry];
  one.slots_.push_back(slot);
  return one.Contents(false);
}

// The index contents are never searched as one text. "%URL%" and "%BGCOLOR%"
// hold neither "<" nor LF, while every entry begins with the "<" of its link
// item and ends with the LF of "<br>" CR LF, and the spacing between entries
// is "<br>"; so no occurrence, before or after the URL goes in, can straddle
// the template and the contents or two pieces, and filling each piece alone
// gives the same page as filling the whole. Only a page of no entries lets
// template text meet template text.
IndexPage::IndexPage(std::string_view template_text, const IndexList& list, bool alphabetize,
                     std::string_view url, std::string_view color, std::string_view feed_url)
    : IndexPage(template_text, list, list.Order(alphabetize), {}, url, color, feed_url) {}

IndexPage::IndexPage(std::string_view template_text, const IndexList& list,
                     std::span<const std::size_t> order, std::string_view navigation,
                     std::string_view url, std::string_view color, std::string_view feed_url)
    : url_(url), color_(color) {
  // The feed's address and the navigation go in first, before any title
  // can bring in a placeholder of its own.
  std::string_view index_template = template_text;
  if (template_text.find(kFeedUrlPlaceholder) != std::string_view::npos ||
      template_text.find(kPaginationPlaceholder) != std::string_view::npos) {
    const Placeholder first[] = {{kFeedUrlPlaceholder, feed_url},
                                 {kPaginationPlaceholder, navigation}};
    owned_.push_back(FillPlaceholders(template_text, first));
    index_template = owned_.back();
  }
  if (order.empty()) {
    // The feed's address is in already: the other steps, in their order.
    const Placeholder pairs[] = {
        {kIndexContentsPlaceholder, ""}, {kUrlPlaceholder, url}, {kBgColorPlaceholder, color}};
    owned_.push_back(FillPlaceholders(index_template, pairs));
    pieces_.push_back(owned_.back());
    pieces_.push_back(kCrLf);
    return;
  }

  std::size_t start = 0;
  for (;;) {
    const std::size_t hit = index_template.find(kIndexContentsPlaceholder, start);
    const std::string_view part = index_template.substr(
        start, hit == std::string_view::npos ? std::string_view::npos : hit - start);
    if (!part.empty()) pieces_.push_back(Substituted(part));
    if (hit == std::string_view::npos) break;
    const std::size_t first = pieces_.size();
    list.AppendContents(order, &pieces_);
    for (std::size_t i = first; i < pieces_.size(); ++i) pieces_[i] = Substituted(pieces_[i]);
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

namespace {

// StripTags without its last step: the line breaks are still there.
std::string StripTagsKeepingLines(std::string_view text) {
  std::string stripped(text);
  for (;;) {
    // The fragment points into the text, which stays whole until replaced.
    const std::string_view fragment = Between(stripped, "<", ">", true, false);
    if (fragment.empty()) break;
    stripped = ReplaceAll(stripped, fragment, "");
  }
  std::erase(stripped, '>');
  return stripped;
}

// Whether a line end, "<br>" CR LF in any letter case, starts at `at`.
bool LineEndAt(std::string_view text, std::size_t at) {
  return EqualsIgnoreCase(text.substr(at, kItemEnd.size()), kItemEnd);
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Whether `rest`, the body after a cut, holds any text: anything but the
// line ends a body's lines carry.
bool HoldsText(std::string_view rest) {
  while (!rest.empty()) {
    if (LineEndAt(rest, 0))
      rest.remove_prefix(kItemEnd.size());
    else if (IsLineBreak(rest.front()))
      rest.remove_prefix(1);
    else
      return true;
  }
  return false;
}

}  // namespace

std::string MakeSnippet(std::string_view body, int cut_length) {
  std::size_t end = CharacterPrefix(body, static_cast<std::size_t>(std::max(cut_length, 0)));
  // A cut inside a line end falls before it.
  for (std::size_t at = end >= kItemEnd.size() ? end - kItemEnd.size() + 1 : 0; at < end; ++at) {
    if (LineEndAt(body, at)) {
      end = at;
      break;
    }
  }
  // The line ends lose their "<br>" first: it is no tag of the text, and
  // taken as one it would cut every other tag that starts with "<b".
  std::string lines;
  lines.reserve(end);
  for (std::size_t at = 0; at < end;) {
    if (body[at] == '<' && LineEndAt(body, at)) {
      lines += kCrLf;
      at += kItemEnd.size();
    } else {
      lines.push_back(body[at++]);
    }
  }
  const std::string stripped = StripTagsKeepingLines(lines);
  std::string snippet;
  snippet.reserve(stripped.size() + 6);
  bool line_break = false;
  for (const char c : stripped) {
    if (IsLineBreak(c)) {
      line_break = true;
      continue;
    }
    if (line_break && !snippet.empty()) snippet.push_back(' ');
    line_break = false;
    snippet.push_back(c);
  }
  if (HoldsText(body.substr(end))) snippet += snippet.empty() ? ". . ." : " . . .";
  return snippet;
}

std::string StripTags(std::string_view text) {
  std::string stripped = StripTagsKeepingLines(text);
  std::erase_if(stripped, IsLineBreak);
  return stripped;
}

std::string TextBetween(std::string_view text, std::string_view open, std::string_view close,
                        bool include_open, bool case_sensitive) {
  return std::string(Between(text, open, close, include_open, case_sensitive));
}

}  // namespace bm
