#include "generator/page_naming.h"

#include "workspace/text.h"

namespace bm {

std::string HtmlColorText(std::int32_t color) {
  static constexpr char kDigits[] = "0123456789abcdef";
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
  const int row = naming.position;
  std::string name;
  if (row < kNamingHyphenated || row > kNamingJoined) {
    name.reserve(naming.text.size() + extension.size() + 12);
    name += naming.text;
    name += std::to_string(page_number);
    name += '.';
    name += extension;
    return name;
  }

  name.reserve(title.size() + extension.size() + 1);
  for (char c : title) name.push_back(c == ' ' ? '-' : AsciiLower(c));
  name += '.';
  name += extension;
  if (row == kNamingUnderscored) {
    for (char& c : name)
      if (c == '-') c = '_';
  } else if (row == kNamingJoined) {
    name = RemoveAll(name, '-');
  }
  return name;
}

namespace {

enum class Fate : unsigned char { kDrop, kKeep, kSpace };

struct FateTable {
  Fate fate[256];
  constexpr FateTable() : fate() {
    for (int c = 0; c < 256; ++c) fate[c] = Fate::kDrop;
    for (int c = 'a'; c <= 'z'; ++c) fate[c] = Fate::kKeep;
    for (int c = 'A'; c <= 'Z'; ++c) fate[c] = Fate::kKeep;
    for (int c = '0'; c <= '9'; ++c) fate[c] = Fate::kKeep;
    for (unsigned char c : {'.', '-', '_', ' ', '+'}) fate[c] = Fate::kKeep;
    for (unsigned char c : {':', '/', '\\', '?', '*', ',', '\''}) fate[c] = Fate::kSpace;
    fate[0x92] = Fate::kSpace;  // right single quotation mark in Windows-1252
  }
};
constexpr FateTable kFates;

}  // namespace

std::string CleanFileName(std::string_view name) {
  std::string clean;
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
  return clean;
}

}  // namespace bm
