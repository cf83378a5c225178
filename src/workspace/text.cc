#include "workspace/text.h"

#include <algorithm>

namespace bm {

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

int CaseBlindCompare(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool CaseBlindLess(std::string_view a, std::string_view b) {
  const int order = CaseBlindCompare(a, b);
  // Equal without regard to case: the original bytes decide.
  return order != 0 ? order < 0 : a < b;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  return ReplaceAllInto(text, from, to, &out) ? out : std::string(text);
}

bool ReplaceAllInto(std::string_view text, std::string_view from, std::string_view to,
                    std::string* out) {
  if (from.empty()) return false;
  size_t hit = text.find(from);
  if (hit == std::string_view::npos) return false;
  out->clear();
  out->reserve(text.size());
  size_t start = 0;
  do {
    out->append(text, start, hit - start);
    out->append(to);
    start = hit + from.size();
  } while ((hit = text.find(from, start)) != std::string_view::npos);
  out->append(text, start);
  return true;
}

std::string RemoveAll(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out.push_back(x);
  return out;
}

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace bm
