// Template placeholders and the one rule that fills them, for article pages
// and the index page alike.
#ifndef BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_
#define BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_

#include <span>
#include <string>
#include <string_view>

namespace bm {

inline constexpr std::string_view kArticleTitlePlaceholder = "%ARTICLETITLE%";
inline constexpr std::string_view kArticleTextPlaceholder = "%ARTICLETEXT%";
inline constexpr std::string_view kArticleKeywordPlaceholder = "%ARTICLEKEYWORD%";
inline constexpr std::string_view kUrlPlaceholder = "%URL%";
inline constexpr std::string_view kBgColorPlaceholder = "%BGCOLOR%";
inline constexpr std::string_view kIndexFileNamePlaceholder = "%INDEXFILENAME%";
inline constexpr std::string_view kIndexContentsPlaceholder = "%INDEXCONTENTS%";

struct Placeholder {
  std::string_view name;
  std::string_view value;
};

/// Replaces the placeholders of `pairs` one after another, each step on the
/// text the previous step left. A step replaces every exact, case-sensitive
/// occurrence scanning from the start and does not search again what it
/// inserted; later steps do search it. Values go in as they are.
std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_
