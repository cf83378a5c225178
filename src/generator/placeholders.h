// Template placeholders and the one rule that fills them, for article pages
// and the index page alike.
#ifndef BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_
#define BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "library/template_kind.h"

namespace bm {

inline constexpr std::string_view kArticleTitlePlaceholder = "%ARTICLETITLE%";
inline constexpr std::string_view kArticleTextPlaceholder = "%ARTICLETEXT%";
inline constexpr std::string_view kArticleKeywordPlaceholder = "%ARTICLEKEYWORD%";
inline constexpr std::string_view kUrlPlaceholder = "%URL%";
inline constexpr std::string_view kBgColorPlaceholder = "%BGCOLOR%";
inline constexpr std::string_view kIndexFileNamePlaceholder = "%INDEXFILENAME%";
inline constexpr std::string_view kIndexContentsPlaceholder = "%INDEXCONTENTS%";
inline constexpr std::string_view kArticleDatePlaceholder = "%ARTICLEDATE%";
inline constexpr std::string_view kFeedUrlPlaceholder = "%FEEDURL%";
inline constexpr std::string_view kTagsPlaceholder = "%TAGS%";
inline constexpr std::string_view kIndexTitlePlaceholder = "%INDEXTITLE%";
inline constexpr std::string_view kPaginationPlaceholder = "%PAGINATION%";

/// The placeholders each kind of page fills, in the order of their steps.
/// The run fills these and no others; the template editor marks a template's
/// placeholders by the same lists. The article's date and the feed's address
/// come first, before any value is in the page: no title or body can bring
/// them in, and a template without them gives the page it gave before they
/// existed. The index's navigation between its pages goes in with the
/// feed's address, for the same reasons.
inline constexpr std::array<std::string_view, 9> kArticlePagePlaceholders = {
    kArticleDatePlaceholder,    kFeedUrlPlaceholder, kTagsPlaceholder,
    kArticleTitlePlaceholder,   kArticleTextPlaceholder, kArticleKeywordPlaceholder,
    kUrlPlaceholder,            kBgColorPlaceholder, kIndexFileNamePlaceholder,
};
/// "%INDEXTITLE%" goes in first of all: the tag's name on a tag page, the
/// site's title on the index page.
inline constexpr std::array<std::string_view, 6> kIndexPagePlaceholders = {
    kIndexTitlePlaceholder, kFeedUrlPlaceholder, kPaginationPlaceholder,
    kIndexContentsPlaceholder, kUrlPlaceholder,  kBgColorPlaceholder,
};

/// The placeholders a page made from a template of `kind` has filled.
constexpr std::span<const std::string_view> PlaceholdersFilledIn(TemplateKind kind) {
  if (kind == TemplateKind::kArticle) return kArticlePagePlaceholders;
  return kIndexPagePlaceholders;
}

/// What a run does with a "%WORD%" found in a template of one kind.
enum class PlaceholderFit {
  kFilled,     // a placeholder of this kind
  kOtherKind,  // only the other kind fills it: it stays as written
  kUnknown,    // no placeholder at all (a typing mistake, or the wrong letter case)
};

/// How `word` (with its "%" signs) fares in a template of `kind`. The
/// comparison is exact, as the run's.
PlaceholderFit FitOf(TemplateKind kind, std::string_view word);

struct Placeholder {
  std::string_view name;
  std::string_view value;
};

/// Pairs each placeholder of a page kind with its value, given in the same
/// order. A list of values of another length does not compile.
template <std::size_t N>
constexpr std::array<Placeholder, N> Paired(const std::array<std::string_view, N>& names,
                                            const std::string_view (&values)[N]) {
  std::array<Placeholder, N> pairs{};
  for (std::size_t i = 0; i < N; ++i) pairs[i] = {names[i], values[i]};
  return pairs;
}

/// Replaces the placeholders of `pairs` one after another, each step on the
/// text the previous step left. A step replaces every exact, case-sensitive
/// occurrence scanning from the start and does not search again what it
/// inserted; later steps do search it. Values go in as they are.
std::string FillPlaceholders(std::string_view text, std::span<const Placeholder> pairs);
/// FillPlaceholders' text appended to *out, with room for `room` bytes more
/// after it.
void AppendFilledPlaceholders(std::string_view text, std::span<const Placeholder> pairs,
                              std::string* out, std::size_t room = 0);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PLACEHOLDERS_H_
