// Which article of a run last gave each page name, kept compactly (the
// names side by side in one text, an open-addressing table of numbers), so
// a hundred thousand pages cost a few megabytes.
#ifndef BRINDLEMARK_GENERATOR_PAGE_CLAIMS_H_
#define BRINDLEMARK_GENERATOR_PAGE_CLAIMS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

class PageClaims {
 public:
  /// Records that article number `article` gives the page `name`; the last
  /// to claim a name is its owner.
  void Claim(std::string_view name, int article);
  /// The article that gave `name` last, or -1.
  int Owner(std::string_view name) const;

 private:
  std::string_view NameAt(std::uint32_t slot) const;
  // The slot holding `name`, or where it would go.
  std::size_t Find(std::string_view name) const;
  void Grow();

  std::string names_;
  std::vector<std::uint32_t> ends_;    // end of each distinct name in names_
  std::vector<int> articles_;          // last article of each distinct name
  std::vector<std::uint32_t> table_;   // distinct name number + 1, or 0
};

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PAGE_CLAIMS_H_
