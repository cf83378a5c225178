#include "generator/placeholders.h"

#include <algorithm>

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

std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs) {
  // Each step writes into the other of two buffers, so a page costs two
  // allocations however many placeholders it holds.
  std::string filled(text), next;
  for (const Placeholder& pair : pairs)
    if (ReplaceAllInto(filled, pair.name, pair.value, &next)) filled.swap(next);
  return filled;
}

}  // namespace bm
