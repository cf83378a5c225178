// Text written into the XML files a run makes (the feed and the sitemap):
// always UTF-8, always well-formed whatever bytes the articles hold.
#ifndef BRINDLEMARK_GENERATOR_XML_TEXT_H_
#define BRINDLEMARK_GENERATOR_XML_TEXT_H_

#include <string>
#include <string_view>

namespace bm {

/// Appends `text` to `out` as XML character data, fit for an element or an
/// attribute value: read as Windows-1252 when `cp1252` (or when it is not
/// valid UTF-8) and written as UTF-8; characters XML 1.0 cannot hold (the
/// control characters but tab, LF and CR, U+FFFE, U+FFFF) left out; "&",
/// "<", ">", '"' and "'" written as entities, so "]]>" cannot occur.
void AppendXmlText(std::string* out, std::string_view text, bool cp1252 = false);

/// AppendXmlText into a new text.
std::string XmlText(std::string_view text, bool cp1252 = false);

/// `text` with "&", "<" and ">" written as HTML entities, for a plain text
/// that goes where HTML is expected.
std::string HtmlEscaped(std::string_view text);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_XML_TEXT_H_
