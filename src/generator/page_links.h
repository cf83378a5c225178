// The links of a page: what its elements' `href` and `src` attributes name,
// read by libxml2's HTML parser, which takes any bytes as a browser would.
// The run checks each local one against the output folder.
#ifndef BRINDLEMARK_GENERATOR_PAGE_LINKS_H_
#define BRINDLEMARK_GENERATOR_PAGE_LINKS_H_

#include <string>
#include <string_view>
#include <vector>

namespace bm {

/// Whether `html` may hold a link: "href" or "src" appears in it, in any
/// letter case. Much cheaper than reading it, and false for most prose.
bool MayHoldLinks(std::string_view html);

/// The values of the `href` and `src` attributes of the elements of `html`
/// (a page, a template, or a piece of one), in order, as a browser reads
/// them: character references decoded, the value as written otherwise.
std::vector<std::string> LinkAddresses(std::string_view html);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PAGE_LINKS_H_
