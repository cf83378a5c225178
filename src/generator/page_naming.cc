/*
 * Turns article titles into page file names. AsciiTitle transliterates non-ASCII titles through a
 * per-thread ICU transliterator cloned from one shared prototype. PageFileNameInto passes each
 * ASCII byte through a fate table into kept characters and word separators for the three title
 * rows, or else builds prefix plus number. NumberedPageName adds a distinguishing number and trims
 * the result to kLongestPageName, and CleanFileNameInto filters any name through a second fate
 * table.
 */
#include "generator/page_naming.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "workspace/text.h"

namespace bm {
namespace {

// Making a transliterator reads and compiles its rules (tens of
// milliseconds), so the program makes one, once. A transliterator keeps
// state while it works, so each thread works on its own copy of it.
std::mutex prototype_mutex;

const icu::Transliterator* Prototype() {
  // Made once, on the first call, as a thread-safe static; a failed createInstance leaves it null,
  // and every later call then returns null.
  static const std::unique_ptr<icu::Transliterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
        "Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return prototype.get();
}

// This thread's transliterator, or null when ICU could not make one.
icu::Transliterator* ThreadTransliterator() {
  // Each thread clones on its first call, and the mutex serialises the clone calls on the shared
  // prototype. A null prototype gives the thread a null transliterator too.
  thread_local const std::unique_ptr<icu::Transliterator> mine = [] {
    const icu::Transliterator* prototype = Prototype();
    std::lock_guard lock(prototype_mutex);
    return std::unique_ptr<icu::Transliterator>(prototype ? prototype->clone() : nullptr);
  }();
  return mine.get();
}

// What a character of an ASCII title becomes in a page name.
enum class NameFate : unsigned char { kDrop, kKeep, kBetweenWords };

// Built at compile time: every byte not listed, including all bytes above 0x7F, is dropped.
struct NameFateTable {
  NameFate fate[256];
  constexpr NameFateTable() : fate() {
    for (int c = 0; c < 256; ++c) fate[c] = NameFate::kDrop;
    for (int c = 'a'; c <= 'z'; ++c) fate[c] = NameFate::kKeep;
    for (int c = 'A'; c <= 'Z'; ++c) fate[c] = NameFate::kKeep;
    for (int c = '0'; c <= '9'; ++c) fate[c] = NameFate::kKeep;
    for (unsigned char c : {'.', '_', '+'}) fate[c] = NameFate::kKeep;
    for (unsigned char c : {' ', '-', ':', '/', '\\', '?', '*', ','})
      fate[c] = NameFate::kBetweenWords;
  }
};
constexpr NameFateTable kNameFates;

}  // namespace

std::string AsciiTitle(std::string_view title) {
  if (IsAscii(title)) return std::string(title);
  std::string ascii;
  icu::Transliterator* transliterator = ThreadTransliterator();
  if (!transliterator) {
    // Without ICU the title stays as it was, and the erase below keeps only its ASCII bytes.
    ascii.assign(title);
  } else {
    const std::u16string decoded = DecodeText(title);
    icu::UnicodeString text(decoded.data(), static_cast<int32_t>(decoded.size()));
    transliterator->transliterate(text);
    text.toUTF8String(ascii);
  }
  // Whatever the rules leave outside ASCII, such as an emoji, is removed byte by byte from the
  // UTF-8 result.
  std::erase_if(ascii, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return ascii;
}

bool NamesFromTitle(const OutputNaming& naming) {
  return naming.position >= kNamingHyphenated && naming.position <= kNamingJoined;
}

std::string HtmlColorText(std::int32_t color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Example: 0x123456 has red 0x56, green 0x34 and blue 0x12, which gives "563412"; the unsigned
  // cast makes -1 give "ffffff".
  const auto value = static_cast<std::uint32_t>(color) & 0xFFFFFFu;
  std::string text(6, '0');
  // Red is the low byte and comes first.
  for (int i = 0; i < 3; ++i) {
    const unsigned byte = (value >> (8 * i)) & 0xFFu;
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 0xFu];
  }
  return text;
}

std::string PageFileName(std::string_view title, const OutputNaming& naming,
                         std::string_view extension, int page_number) {
  std::string name;
  PageFileNameInto(title, naming, extension, page_number, &name);
  return name;
}

void PageFileNameInto(std::string_view title, const OutputNaming& naming,
                      std::string_view extension, int page_number, std::string* out) {
  const int row = naming.position;
  std::string& name = *out;
  name.clear();
  // Outside the three title rows the naming text is a prefix, with no cleaning here: "Article" and
  // page 12 give "Article12.html".
  if (row < kNamingHyphenated || row > kNamingJoined) {
    // Twelve extra bytes cover the longest int in decimal with its sign (eleven characters) plus
    // the dot.
    name.reserve(naming.text.size() + extension.size() + 12);
    name += naming.text;
    name += std::to_string(page_number);
    name += '.';
    name += extension;
    return;
  }

  // transliterated holds a copy only for a non-ASCII title; ascii views whichever text applies.
  const std::string transliterated = IsAscii(title) ? std::string() : AsciiTitle(title);
  const std::string_view ascii = IsAscii(title) ? title : std::string_view(transliterated);
  // A separator of 0 means the joined row: word breaks are still tracked, but nothing is written
  // for them.
  const char separator = row == kNamingHyphenated ? '-' : row == kNamingUnderscored ? '_' : 0;
  name.reserve(ascii.size() + extension.size() + 1);
  // A separator is put in only before the next character kept, and only
  // when one was kept before it: so runs become one, and none leads or trails.
  bool between_words = false;
  for (const char c : ascii) {
    NameFate fate = kNameFates.fate[static_cast<unsigned char>(c)];
    // "_" separates words only in the underscore row, so "__init__" gives "init" there but stays
    // "__init__" with hyphens.
    if (c == '_' && row == kNamingUnderscored) fate = NameFate::kBetweenWords;
    if (fate == NameFate::kBetweenWords) {
      between_words = true;
    } else if (fate == NameFate::kKeep) {
      // Example: "  Two  Spaces " ignores the leading spaces because name is empty, keeps "two",
      // then writes "-" before "s", giving "two-spaces".
      if (between_words && separator && !name.empty()) name.push_back(separator);
      between_words = false;
      name.push_back(AsciiLower(c));
    }
  }
  // An empty result, or one starting with a dot as a hidden file does, falls back to the page
  // number: ".htaccess" with page 2 gives "article-2".
  if (name.empty() || name.front() == '.') name = "article-" + std::to_string(page_number);
  name += '.';
  // The extension keeps its case; "-" stays in the hyphen row, becomes "_" in the underscore row,
  // and is dropped in the joined row.
  for (const char c : extension) {
    if (c != '-' || row == kNamingHyphenated)
      name.push_back(c);
    else if (row == kNamingUnderscored)
      name.push_back('_');
  }
}

std::string NumberedPageName(std::string_view name, const OutputNaming& naming,
                             std::string_view extension, int number) {
  const int row = naming.position;
  const bool from_title = row >= kNamingHyphenated && row <= kNamingJoined;
  // The extension as the naming spells it, cleaned as the whole name was.
  std::string spelled = ".";
  // The same rule as PageFileNameInto, except that namings outside the title rows keep "-" as
  // typed.
  for (const char c : extension) {
    if (c != '-' || !from_title || row == kNamingHyphenated)
      spelled.push_back(c);
    else if (row == kNamingUnderscored)
      spelled.push_back('_');
  }
  // Cleaned as the whole name was, so it matches the name's real ending; the stem is split off
  // only when the name is longer than this tail and ends with it.
  const std::string tail = CleanFileName(spelled);
  std::string_view stem = name;
  std::string_view ending;
  if (name.size() > tail.size() && name.ends_with(tail)) {
    stem = name.substr(0, name.size() - tail.size());
    ending = name.substr(stem.size());
  }
  std::string suffix;
  // A number below 2 adds no suffix; namings outside the title rows use "-" as the hyphen row
  // does, and the joined row uses no separator.
  if (number >= 2) {
    if (!from_title || row == kNamingHyphenated)
      suffix = "-";
    else if (row == kNamingUnderscored)
      suffix = "_";
    suffix += std::to_string(number);
  }
  // Example: an ending of ".html" (5 bytes) and a suffix of "-2" (2 bytes) leave 233 bytes for the
  // stem; if the ending and suffix alone reach the limit, one stem byte is kept.
  const std::size_t room = kLongestPageName > ending.size() + suffix.size()
                               ? kLongestPageName - ending.size() - suffix.size()
                               : 1;
  // Page names are ASCII once cleaned: any byte is a character's end.
  if (stem.size() > room) {
    stem = stem.substr(0, room);
    // A cut between words leaves no separator at its end.
    while (stem.size() > 1 && (stem.back() == '-' || stem.back() == '_')) stem.remove_suffix(1);
  }
  std::string numbered(stem);
  numbered += suffix;
  numbered += ending;
  return numbered;
}

namespace {

// What CleanFileName does with each byte: keeps it, turns it into a space, or drops it.
enum class Fate : unsigned char { kDrop, kKeep, kSpace };

struct FateTable {
  Fate fate[256];
  constexpr FateTable() : fate() {
    // Every byte is dropped unless listed below, including NUL and all bytes above 0x7F.
    for (int c = 0; c < 256; ++c) fate[c] = Fate::kDrop;
    for (int c = 'a'; c <= 'z'; ++c) fate[c] = Fate::kKeep;
    for (int c = 'A'; c <= 'Z'; ++c) fate[c] = Fate::kKeep;
    for (int c = '0'; c <= '9'; ++c) fate[c] = Fate::kKeep;
    for (unsigned char c : {'.', '-', '_', ' ', '+'}) fate[c] = Fate::kKeep;
    // The apostrophe becomes a space here, while PageFileNameInto drops it.
    for (unsigned char c : {':', '/', '\\', '?', '*', ',', '\''}) fate[c] = Fate::kSpace;
    fate[0x92] = Fate::kSpace;  // right single quotation mark in Windows-1252
  }
};
constexpr FateTable kFates;

}  // namespace

std::string CleanFileName(std::string_view name) {
  std::string clean;
  CleanFileNameInto(name, &clean);
  return clean;
}

void CleanFileNameInto(std::string_view name, std::string* out) {
  std::string& clean = *out;
  clean.clear();
  // The output never outgrows the input, since each byte gives at most one byte.
  clean.reserve(name.size());
  for (char c : name) {
    switch (kFates.fate[static_cast<unsigned char>(c)]) {
      case Fate::kKeep:
        clean.push_back(c);
        break;
      case Fate::kSpace:
        clean.push_back(' ');
        break;
      case Fate::kDrop:
        break;
    }
  }
}

}  // namespace bm
