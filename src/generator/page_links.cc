/*
 * Collects `href` and `src` attribute values from HTML through libxml2's SAX interface.
 * LinkAddresses builds a memory parser context whose start-element callback, TakeLinks, appends
 * matching values to a vector passed as the user data, while Quiet silences diagnostics.
 * MayHoldLinks is a cheap substring check that a caller can run before it.
 */
#include "generator/page_links.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace bm {
namespace {

bool IsLinkAttribute(const xmlChar* name) {
  const char* n = reinterpret_cast<const char*>(name);
  return ::strcasecmp(n, "href") == 0 || ::strcasecmp(n, "src") == 0;
}

void TakeLinks(void* context, const xmlChar* /*element*/, const xmlChar** attributes) {
  if (!attributes) return;
  auto* links = static_cast<std::vector<std::string>*>(context);
  // attributes is a null-terminated array of name, value pairs; a name written without a value has
  // a null value and is skipped.
  for (int i = 0; attributes[i]; i += 2)
    if (attributes[i + 1] && IsLinkAttribute(attributes[i]))
      links->emplace_back(reinterpret_cast<const char*>(attributes[i + 1]));
}

// Nothing the parser finds wrong in a page is worth a word here.
void Quiet(void*, const char*, ...) {}

}  // namespace

bool MayHoldLinks(std::string_view html) {
  // Tests only at positions holding h or s, and any occurrence counts, inside words too: "srcset"
  // or "Hrefs" return true.
  for (std::size_t at = html.find_first_of("hHsS"); at != std::string_view::npos;
       at = html.find_first_of("hHsS", at + 1)) {
    const std::string_view rest = html.substr(at);
    if ((rest.size() >= 4 && ::strncasecmp(rest.data(), "href", 4) == 0) ||
        (rest.size() >= 3 && ::strncasecmp(rest.data(), "src", 3) == 0))
      return true;
  }
  return false;
}

std::vector<std::string> LinkAddresses(std::string_view html) {
  // The parser's globals are set up once, before threads share it.
  static std::once_flag ready;
  std::call_once(ready, [] { xmlInitParser(); });
  std::vector<std::string> links;
  // The parser takes an int length, so longer input gives no links, as empty input does.
  if (html.empty() || html.size() > INT_MAX) return links;
  htmlSAXHandler handler{};
  handler.startElement = TakeLinks;
  handler.error = Quiet;
  handler.warning = Quiet;
  htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(html.data(), static_cast<int>(html.size()));
  if (!context) return links;
  htmlCtxtUseOptions(context, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                  HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED);
  // Copying the handler over the context's SAX table replaces its default handlers, so only the
  // callbacks set above run; userData is what TakeLinks receives as its context.
  std::memcpy(context->sax, &handler, sizeof handler);
  context->userData = &links;
  htmlParseDocument(context);
  // The vector holds its own strings, so freeing the context leaves the results intact.
  htmlFreeParserCtxt(context);
  return links;
}

}  // namespace bm
