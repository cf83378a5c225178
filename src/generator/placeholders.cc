#include "generator/placeholders.h"

namespace bm {

std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs) {
  // Each step writes into the other of two buffers, so a page costs two
  // allocations however many placeholders it holds.
  std::string filled(text), next;
  for (const Placeholder& pair : pairs) {
    if (pair.name.empty()) continue;
    std::size_t hit = filled.find(pair.name);
    if (hit == std::string::npos) continue;
    next.clear();
    std::size_t start = 0;
    do {
      next.append(filled, start, hit - start);
      next.append(pair.value);
      start = hit + pair.name.size();
    } while ((hit = filled.find(pair.name, start)) != std::string::npos);
    next.append(filled, start);
    filled.swap(next);
  }
  return filled;
}

}  // namespace bm
