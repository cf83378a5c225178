#include "generator/placeholders.h"

#include "workspace/text.h"

namespace bm {

std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs) {
  std::string filled(text);
  for (const Placeholder& pair : pairs) {
    // Most steps find nothing; they leave the text as it is without a copy.
    if (pair.name.empty() || filled.find(pair.name) == std::string::npos) continue;
    filled = ReplaceAll(filled, pair.name, pair.value);
  }
  return filled;
}

}  // namespace bm
