/*
 * Maps each distinct page name to the last article number that claimed it. Claim appends each new
 * name to one shared text and records where it ends. A linear-probing table with a power-of-two
 * size, holding name numbers plus one, finds the names again. Grow rebuilds that table before it
 * would pass half full.
 */
#include "generator/page_claims.h"

#include <functional>

namespace bm {

std::string_view PageClaims::NameAt(std::uint32_t slot) const {
  // Slot n's name runs from the previous name's end (0 for the first name) up to ends_[n].
  const std::uint32_t begin = slot == 0 ? 0 : ends_[slot - 1];
  return std::string_view(names_).substr(begin, ends_[slot] - begin);
}

void PageClaims::Grow() {
  // The table starts at 1024 places and then doubles; keeping it a power of two lets a mask stand
  // in for the modulo. Every name is placed again, since its position depends on the table size.
  std::vector<std::uint32_t> table(table_.empty() ? 1024 : table_.size() * 2, 0);
  const std::size_t mask = table.size() - 1;
  for (std::uint32_t slot = 0; slot < ends_.size(); ++slot) {
    std::size_t at = std::hash<std::string_view>{}(NameAt(slot)) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = slot + 1;
  }
  table_ = std::move(table);
}

std::size_t PageClaims::Find(std::string_view name) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t at = std::hash<std::string_view>{}(name) & mask;
  // Stops at the matching name or at the first empty place; Claim's half-full rule ensures such a
  // place exists.
  for (; table_[at] != 0; at = (at + 1) & mask)
    if (NameAt(table_[at] - 1) == name) break;
  return at;
}

int PageClaims::Owner(std::string_view name) const {
  if (table_.empty()) return -1;
  const std::uint32_t slot = table_[Find(name)];
  return slot == 0 ? -1 : articles_[slot - 1];
}

void PageClaims::Claim(std::string_view name, int article) {
  // At most half full, so every probe ends at an empty place.
  if ((ends_.size() + 1) * 2 > table_.size()) Grow();
  const std::size_t at = Find(name);
  // A name already claimed only changes owner, and its text is not stored a second time.
  if (table_[at] != 0) {
    articles_[table_[at] - 1] = article;
    return;
  }
  names_.append(name);
  // The new name's end goes in before the table entry, so the entry can be the new count, which is
  // the slot plus one.
  ends_.push_back(static_cast<std::uint32_t>(names_.size()));
  articles_.push_back(article);
  table_[at] = static_cast<std::uint32_t>(ends_.size());
}

}  // namespace bm
