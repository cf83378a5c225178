#include "generator/placeholders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "workspace/text.h"

namespace bm {

PlaceholderFit FitOf(TemplateKind kind, std::string_view word) {
  const auto in = [word](std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), word) != names.end();
  };
  if (in(PlaceholdersFilledIn(kind))) return PlaceholderFit::kFilled;
  const TemplateKind other =
      kind == TemplateKind::kArticle ? TemplateKind::kIndex : TemplateKind::kArticle;
  if (in(PlaceholdersFilledIn(other))) return PlaceholderFit::kOtherKind;
  return PlaceholderFit::kUnknown;
}

namespace {

// A part of a text being filled: a view into the template or into a value,
// and whether it may hold a "%" (a part of one that holds none holds none).
struct Piece {
  std::string_view text;
  bool percent;
};

bool HoldsPercent(std::string_view text) {
  return !text.empty() && std::memchr(text.data(), '%', text.size()) != nullptr;
}

// The pieces of a text; a place in it is a piece and an offset into it,
// short of the piece's end.
class PieceText {
 public:
  explicit PieceText(std::string_view text) {
    if (!text.empty()) pieces_.push_back({text, HoldsPercent(text)});
  }

  // One step: every occurrence of `name` from the start, left to right,
  // each replaced by `value`, which is not searched again by this step. An
  // occurrence may span pieces.
  void Replace(std::string_view name, std::string_view value) {
    if (name.empty()) return;
    // Only a piece that holds a name's first byte can start an occurrence.
    const bool by_percent = name.front() == '%';
    const Piece inserted{value, HoldsPercent(value)};
    next_.clear();
    std::size_t from = 0, from_at = 0;  // where the text not yet copied begins
    std::size_t i = 0, at = 0;          // where the search goes on
    while (i < pieces_.size()) {
      const Piece& piece = pieces_[i];
      const void* hit = !by_percent || piece.percent
                            ? std::memchr(piece.text.data() + at, name.front(),
                                          piece.text.size() - at)
                            : nullptr;
      if (!hit) {
        ++i;
        at = 0;
        continue;
      }
      const auto found = static_cast<std::size_t>(static_cast<const char*>(hit) - piece.text.data());
      std::size_t end = i, end_at = found;
      if (!Matches(name, &end, &end_at)) {
        at = found + 1;
        if (at == piece.text.size()) {
          ++i;
          at = 0;
        }
        continue;
      }
      CopyUpTo(from, from_at, i, found);
      if (!value.empty()) next_.push_back(inserted);
      from = i = end;
      from_at = at = end_at;
    }
    CopyUpTo(from, from_at, pieces_.size(), 0);
    pieces_.swap(next_);
  }

  std::size_t size() const {
    std::size_t size = 0;
    for (const Piece& piece : pieces_) size += piece.text.size();
    return size;
  }
  void AppendTo(std::string* text) const {
    for (const Piece& piece : pieces_) text->append(piece.text);
  }

 private:
  // Whether `name` stands at the place (*i, *at); if so, the place moves
  // to just after it.
  bool Matches(std::string_view name, std::size_t* i, std::size_t* at) const {
    std::size_t piece = *i, offset = *at;
    while (!name.empty()) {
      if (piece == pieces_.size()) return false;
      const std::string_view text = pieces_[piece].text.substr(offset);
      const std::size_t n = std::min(text.size(), name.size());
      if (text.substr(0, n) != name.substr(0, n)) return false;
      name.remove_prefix(n);
      offset += n;
      if (offset == pieces_[piece].text.size()) {
        ++piece;
        offset = 0;
      }
    }
    *i = piece;
    *at = offset;
    return true;
  }

  // Copies the text from the place (*from, from_at) up to (to, to_at) into
  // the next pieces.
  void CopyUpTo(std::size_t from, std::size_t from_at, std::size_t to, std::size_t to_at) {
    for (; from < to; ++from, from_at = 0) {
      const Piece& piece = pieces_[from];
      if (from_at < piece.text.size()) next_.push_back({piece.text.substr(from_at), piece.percent});
    }
    if (to < pieces_.size() && to_at > from_at)
      next_.push_back({pieces_[to].text.substr(from_at, to_at - from_at), pieces_[to].percent});
  }

  std::vector<Piece> pieces_, next_;
};

}  // namespace

void AppendFilledPlaceholders(std::string_view text, std::span<const Placeholder> pairs,
                              std::string* out, std::size_t room) {
  // The page is kept as pieces pointing into the template and the values,
  // so a step copies no text; the text is copied once, at the end.
  PieceText filled(text);
  for (const Placeholder& pair : pairs) filled.Replace(pair.name, pair.value);
  out->reserve(out->size() + filled.size() + room);
  filled.AppendTo(out);
}

std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs) {
  std::string filled;
  AppendFilledPlaceholders(text, pairs, &filled);
  return filled;
}

}  // namespace bm
