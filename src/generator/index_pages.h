// A list of index entries in pages of a fixed size (the project's
// PageSize): which entries each page holds, what each page is named, the
// navigation between them that "%PAGINATION%" becomes, and the writing of
// every page through the index template. The index page uses it for the
// whole site; any other list made with the index template (the pages of a
// tag) uses it the same way, with a name of its own.
#ifndef BRINDLEMARK_GENERATOR_INDEX_PAGES_H_
#define BRINDLEMARK_GENERATOR_INDEX_PAGES_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/build_record.h"
#include "generator/index_list.h"
#include "generator/site_output.h"
#include "workspace/project_settings.h"

namespace bm {

/// How the pages of a list are numbered.
enum class PageNumbering {
  /// From the oldest entry, for a list shown newest first: the pages stay
  /// as they are while newer entries come. With M entries, N to a page and
  /// P = (M - 1) / N, archive page k (1 to P) holds the oldest-first
  /// entries [(k-1)N, kN), always N of them, and the front page the newest
  /// 1 to N. A new entry changes the front page alone, until a full front
  /// page spills: then archive page P + 1 holds what the front page held.
  kFromOldest,
  /// From the front, for any other order: the front page holds the first N
  /// entries, page 2 the next N, and so on; a new entry may move every
  /// page after its place.
  kFromFront,
};

/// The numbering a project's index is paged by: from the oldest when it
/// lists the newest first, and from the front otherwise.
PageNumbering PageNumberingOf(const ProjectSettings& settings);

/// The file names of one list's pages: the front page "BASE.EXT", page k
/// "BASE-k.EXT" ("index.html", "index-2.html").
class ListPageNames {
 public:
  ListPageNames(std::string_view base, std::string_view extension);

  const std::string& front() const { return front_; }
  /// The name of page `number` (from 1) other than the front page.
  std::string Page(int number) const;
  /// The number k of a name "BASE-k.EXT" (k from 1, written without a
  /// leading zero); 0 for any other name.
  int NumberOf(std::string_view name) const;

 private:
  std::string base_;
  std::string extension_;
  std::string front_;
};

/// One page of a paged list.
struct ListPage {
  /// Its number: from the oldest, the archive pages are 1 to P and the
  /// front page P + 1; from the front, the front page is 1.
  int number = 1;
  bool front = false;
  std::string name;
  /// Its entries: the places [first, first + count) of the order the list
  /// shows them in.
  std::size_t first = 0;
  std::size_t count = 0;

  bool operator==(const ListPage&) const = default;
};

/// A list's entries split into pages, and the navigation between them.
class ListPages {
 public:
  /// `entries` entries, in the order the list shows them, in pages of
  /// `page_size` (0: one page of them all).
  ListPages(std::size_t entries, int page_size, PageNumbering numbering, ListPageNames names);

  /// The front page first, then the others by their numbers. There is
  /// always the front page, even for a list of no entries.
  const std::vector<ListPage>& pages() const { return pages_; }
  const ListPageNames& names() const { return names_; }

  /// The entries of `page` out of the list's whole order.
  static std::span<const std::size_t> EntriesOf(const ListPage& page,
                                                std::span<const std::size_t> order) {
    return order.subspan(page.first, page.count);
  }

  /// What "%PAGINATION%" becomes on `page`: a <nav class="pagination">
  /// element of links, or nothing when the list has one page.
  std::string Navigation(const ListPage& page) const;

  /// The most pages other than the front page a list of `entries` may
  /// have in pages of `page_size`, in either numbering.
  static int MostPages(std::size_t entries, int page_size);

 private:
  std::string LinkTo(int number) const;
  std::string OldestFirstNavigation(const ListPage& page) const;
  std::string FrontFirstNavigation(const ListPage& page) const;

  PageNumbering numbering_;
  ListPageNames names_;
  std::vector<ListPage> pages_;
  int last_ = 1;  // the highest number of a page
};

/// What every page of a list is filled with besides its entries and its
/// navigation (see IndexPage).
struct ListTemplate {
  std::string_view text;  // the index template
  std::string_view url;
  std::string_view color;
  std::string_view feedUrl;
};

/// What became of a list's front page once written.
struct FrontPageWritten {
  FileWrite done = FileWrite::kUnchanged;
  /// Its start, up to its title (PageHead), when asked for.
  std::string head;
};

/// Writes every page of `pages` through `page_template`: each page the
/// entries of `list` it holds out of `order` (the order the list shows
/// them in) and its navigation, the front page last. The front page is recorded with
/// `front_rule`, the others as list pages (StaleRule::kListPage), removed once a
/// later run no longer makes them, stale pages kept or not. False when a page could not be written,
/// as the writer's error says.
bool WriteListPages(const ListPages& pages, const IndexList& list,
                    std::span<const std::size_t> order, const ListTemplate& page_template,
                    StaleRule front_rule, OutputWriter& writer, FrontPageWritten* front,
                    bool want_head = false);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_INDEX_PAGES_H_
