// The index list: entries come out in the order they were added, or, when
// alphabetized, in the order of a stable sort by title (ICU's root
// collation, compared one pair at a time) and then page name; single spacing
// puts "<br>" between entries; the index page filled piece by piece equals
// the template filled whole: the feed's address and the navigation first,
// then the rest; and so does every page of the list in pages, which hold
// every entry once between them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucol.h>

#include "fuzz/fuzz_support.h"
#include "generator/index_list.h"
#include "generator/index_pages.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "workspace/project_settings.h"
#include "workspace/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  fuzz::FuzzInput in(data, size);
  const bool single_spaced = in.Bool();
  const bool snippets = in.Bool();
  const int cut = SnippetCutLength(in.Pick(1, 9));
  const std::int32_t red = in.Byte(), green = in.Byte(), blue = in.Byte();
  const std::int32_t color = red | (green << 8) | (blue << 16);
  const std::string index_template = in.Text();
  const std::string url = in.Text();
  const int count = in.Pick(0, 64);

  // Entries as a run makes them: a link to a page named from the title (or
  // a typed name), a snippet of the body when snippets are on.
  IndexList list(single_spaced);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < count && !in.empty(); ++i) {
    const std::string title = in.Text();
    const int naming = in.Pick(kNamingCustomPrefix, kNamingJoined);
    const std::string file =
        naming == kNamingCustomPrefix
            ? in.Text()
            : CleanFileName(PageFileName(title, PickOutputNaming(naming), "html", i + 1));
    IndexEntry entry{file, title, std::nullopt};
    if (snippets) entry.snippetItem = MakeSnippet(in.Text(), cut);
    list.Add(entry);
    entries.push_back(std::move(entry));
  }
  FUZZ_CHECK(list.size() == entries.size());
  // Read last, so that the inputs before them keep their meaning.
  const std::string feed_url = in.Text();
  const int page_size = in.Pick(0, 8);
  const PageNumbering numbering =
      in.Bool() ? PageNumbering::kFromOldest : PageNumbering::kFromFront;

  const auto text_of = [&entries](std::size_t i) {
    std::string text =
        "<a href=\"" + entries[i].pageName + "\">" + entries[i].title + "</a><br>\r\n";
    if (entries[i].snippetItem) text += *entries[i].snippetItem + "<br>\r\n";
    return text;
  };
  std::vector<std::size_t> added(entries.size());
  std::iota(added.begin(), added.end(), std::size_t{0});
  std::vector<std::size_t> sorted = added;
  static UCollator* const collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* root = ucol_open("", &status);
    FUZZ_CHECK(U_SUCCESS(status));
    return root;
  }();
  std::stable_sort(sorted.begin(), sorted.end(), [&entries](std::size_t a, std::size_t b) {
    const std::u16string x = DecodeText(entries[a].title), y = DecodeText(entries[b].title);
    const UCollationResult order = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(x.data()), static_cast<std::int32_t>(x.size()),
        reinterpret_cast<const UChar*>(y.data()), static_cast<std::int32_t>(y.size()));
    if (order != UCOL_EQUAL) return order == UCOL_LESS;
    return entries[a].pageName < entries[b].pageName;
  });

  const auto contents_of = [&](std::span<const std::size_t> order) {
    std::string contents;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (single_spaced && i > 0) contents += "<br>";
      contents += text_of(order[i]);
    }
    return contents;
  };
  const std::string color_text = HtmlColorText(color);
  // The template filled whole, one step after another.
  const auto filled = [&](std::string_view navigation, const std::string& contents) {
    const Placeholder first[] = {{kFeedUrlPlaceholder, feed_url},
                                 {kPaginationPlaceholder, navigation}};
    const Placeholder pairs[] = {{kIndexContentsPlaceholder, contents},
                                 {kUrlPlaceholder, url},
                                 {kBgColorPlaceholder, color_text}};
    return FillPlaceholders(FillPlaceholders(index_template, first), pairs) + "\r\n";
  };

  for (bool alphabetize : {false, true}) {
    const std::vector<std::size_t>& order = alphabetize ? sorted : added;
    FUZZ_CHECK(list.Order(alphabetize) == order);
    for (std::size_t i = 0; i < order.size(); ++i)
      FUZZ_CHECK(list.EntryText(order[i]) == text_of(order[i]));
    const std::string contents = contents_of(order);
    FUZZ_CHECK(list.Contents(alphabetize) == contents);

    const IndexPage page(index_template, list, alphabetize, url, color_text, feed_url);
    FUZZ_CHECK(page.Text() == filled("", contents));

    const ListPages pages(order.size(), page_size, numbering, ListPageNames("index", "html"));
    std::vector<int> listed(order.size(), 0);
    for (const ListPage& one : pages.pages()) {
      const std::span<const std::size_t> on_page = ListPages::EntriesOf(one, order);
      for (const std::size_t i : on_page) ++listed[i];
      const std::string navigation = pages.Navigation(one);
      const IndexPage part(index_template, list, on_page, navigation, url, color_text, feed_url);
      FUZZ_CHECK(part.Text() == filled(navigation, contents_of(on_page)));
    }
    FUZZ_CHECK(std::all_of(listed.begin(), listed.end(), [](int n) { return n == 1; }));
  }
  return 0;
}
