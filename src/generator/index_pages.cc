#include "generator/index_pages.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "generator/run_support.h"
#include "generator/site_address.h"
#include "generator/xml_text.h"

namespace bm {
namespace {

// How many pages on either side of a page its navigation names by number,
// besides the first and the last: a list of a thousand pages does not put
// a thousand links on each.
constexpr int kNearby = 3;

// A page's address from the output folder: each name of its path escaped
// as a URL's, the folders between them kept ("tags/walks-2.html").
std::string Address(std::string_view name) {
  std::string address;
  for (std::size_t start = 0;;) {
    const std::size_t slash = name.find('/', start);
    address += PageUrl("", name.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    address += '/';
    start = slash + 1;
  }
  return HtmlEscaped(address);
}

// The pieces of the navigation, one a line.
void AddLink(std::string* nav, std::string_view name, std::string_view label,
             std::string_view css_class = {}) {
  *nav += "<a ";
  if (!css_class.empty()) *nav += "class=\"" + std::string(css_class) + "\" ";
  *nav += "href=\"" + Address(name) + "\">";
  *nav += label;
  *nav += "</a>\r\n";
}
void AddCurrent(std::string* nav, std::string_view label) {
  *nav += "<span class=\"current\" aria-current=\"page\">";
  *nav += label;
  *nav += "</span>\r\n";
}
void AddGap(std::string* nav) { *nav += "<span class=\"gap\">&hellip;</span>\r\n"; }

constexpr std::string_view kNavOpen = "<nav class=\"pagination\">\r\n";
constexpr std::string_view kNavClose = "</nav>";

}  // namespace

PageNumbering PageNumberingOf(const ProjectSettings& settings) {
  // Alphabetized wins where a project holds both, as the index's order does.
  return settings.newestFirst && settings.alphabetize == 0 ? PageNumbering::kFromOldest
                                                           : PageNumbering::kFromFront;
}

ListPageNames::ListPageNames(std::string_view base, std::string_view extension)
    : base_(base), extension_(extension), front_(base_ + "." + extension_) {}

std::string ListPageNames::Page(int number) const {
  return base_ + "-" + std::to_string(number) + "." + extension_;
}

int ListPageNames::NumberOf(std::string_view name) const {
  if (!name.starts_with(base_) || !name.ends_with(extension_)) return 0;
  if (name.size() < base_.size() + extension_.size() + 3) return 0;  // "-", a digit, "."
  name.remove_prefix(base_.size());
  name.remove_suffix(extension_.size());
  if (name.front() != '-' || name.back() != '.') return 0;
  const std::string_view digits = name.substr(1, name.size() - 2);
  if (digits.front() == '0') return 0;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1) return 0;
  return number;
}

ListPages::ListPages(std::size_t entries, int page_size, PageNumbering numbering,
                     ListPageNames names)
    : numbering_(numbering), names_(std::move(names)) {
  const std::size_t size = page_size > 0 ? static_cast<std::size_t>(page_size) : 0;
  if (size == 0 || entries <= size) {
    pages_.push_back({1, true, names_.front(), 0, entries});
    return;
  }
  if (numbering == PageNumbering::kFromOldest) {
    // The archive pages hold N each, counted from the oldest entry, which
    // the list shows last; the front page holds the rest.
    const std::size_t archive = (entries - 1) / size;
    last_ = static_cast<int>(archive) + 1;
    pages_.push_back({last_, true, names_.front(), 0, entries - archive * size});
    for (std::size_t k = 1; k <= archive; ++k)
      pages_.push_back(
          {static_cast<int>(k), false, names_.Page(static_cast<int>(k)), entries - k * size, size});
    return;
  }
  const std::size_t count = (entries + size - 1) / size;
  last_ = static_cast<int>(count);
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t first = (k - 1) * size;
    pages_.push_back({static_cast<int>(k), k == 1,
                      k == 1 ? names_.front() : names_.Page(static_cast<int>(k)), first,
                      std::min(size, entries - first)});
  }
}

int ListPages::MostPages(std::size_t entries, int page_size) {
  if (page_size <= 0) return 0;
  const std::size_t size = static_cast<std::size_t>(page_size);
  return static_cast<int>(std::min<std::size_t>((entries + size - 1) / size, 1u << 30));
}

std::string ListPages::LinkTo(int number) const {
  const int front = numbering_ == PageNumbering::kFromOldest ? last_ : 1;
  return number == front ? names_.front() : names_.Page(number);
}

std::string ListPages::Navigation(const ListPage& page) const {
  if (pages_.size() < 2) return {};
  return numbering_ == PageNumbering::kFromOldest ? OldestFirstNavigation(page)
                                                  : FrontFirstNavigation(page);
}

// Numbered from the oldest, an archive page's bytes depend on its number
// and its entries alone, so that it stays as it is while newer entries
// come: it links to the older pages by their numbers (the first, and the
// few before it), and to the front page as "Newest", whatever the pages
// between them are by now. Only its "Newer" link cannot be known for
// good: it leads to the next archive page, which the newest archive page
// does not have yet, so there it leads to the front page. When the front
// page spills into a new archive page, the archive page before that one
// is written once more, its "Newer" link now leading to the new one: one
// page more than the spill itself, once in N entries, and then never
// again. The front page, which changes with every entry anyway, names the
// first and the last few archive pages.
std::string ListPages::OldestFirstNavigation(const ListPage& page) const {
  const int c = page.number;
  std::string nav(kNavOpen);
  if (c > 1) AddLink(&nav, LinkTo(c - 1), "Older", "older");
  const int from = std::max(2, c - kNearby);
  if (c > 1) AddLink(&nav, LinkTo(1), "1");
  if (from > 2) AddGap(&nav);
  for (int k = from; k < c; ++k) AddLink(&nav, LinkTo(k), std::to_string(k));
  if (page.front) {
    AddCurrent(&nav, "Newest");
  } else {
    AddCurrent(&nav, std::to_string(c));
    AddLink(&nav, names_.front(), "Newest");
    AddLink(&nav, c + 1 < last_ ? LinkTo(c + 1) : names_.front(), "Newer", "newer");
  }
  nav += kNavClose;
  return nav;
}

// Numbered from the front, every page may change with a new entry anyway:
// each names the first and the last page and the few around it.
std::string ListPages::FrontFirstNavigation(const ListPage& page) const {
  const int c = page.number;
  std::string nav(kNavOpen);
  if (c > 1) AddLink(&nav, LinkTo(c - 1), "Previous", "previous");
  const int from = std::max(2, c - kNearby);
  const int to = std::min(last_ - 1, c + kNearby);
  if (c > 1) AddLink(&nav, LinkTo(1), "1");
  if (from > 2) AddGap(&nav);
  for (int k = from; k < c; ++k) AddLink(&nav, LinkTo(k), std::to_string(k));
  AddCurrent(&nav, std::to_string(c));
  for (int k = c + 1; k <= to; ++k) AddLink(&nav, LinkTo(k), std::to_string(k));
  if (to < last_ - 1) AddGap(&nav);
  if (c < last_) {
    AddLink(&nav, LinkTo(last_), std::to_string(last_));
    AddLink(&nav, LinkTo(c + 1), "Next", "next");
  }
  nav += kNavClose;
  return nav;
}

bool WriteListPages(const ListPages& pages, const IndexList& list,
                    std::span<const std::size_t> order, const ListTemplate& page_template,
                    StaleRule front_rule, OutputWriter& writer, FrontPageWritten* front,
                    bool want_head) {
  // One page at a time: a page's pieces point into the list, and go once
  // it is written. The pages go from the highest number down, and the
  // front page last, so a page is there before the pages that lead to it
  // first do: a server that serves the folder meanwhile finds every link.
  for (auto it = pages.pages().rbegin(); it != pages.pages().rend(); ++it) {
    const ListPage& page = *it;
    const std::string navigation = pages.Navigation(page);
    const IndexPage filled(page_template.text, list, ListPages::EntriesOf(page, order), navigation,
                           page_template.url, page_template.color, page_template.feedUrl);
    FileWrite done = FileWrite::kUnchanged;
    if (!writer.Write(page.name, filled.pieces(), page.front ? front_rule : StaleRule::kListPage,
                      &done))
      return false;
    if (page.front && front) {
      front->done = done;
      if (want_head) front->head = PageHead(filled.pieces());
    }
  }
  return true;
}

}  // namespace bm
