#include "generator/placeholders.h"

#include "workspace/text.h"

namespace bm {

std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs) {
  // Each step writes into the other of two buffers, so a page costs two
  // allocations however many placeholders it holds.
  std::string filled(text), next;
  for (const Placeholder& pair : pairs)
    if (ReplaceAllInto(filled, pair.name, pair.value, &next)) filled.swap(next);
  return filled;
}

}  // namespace bm
