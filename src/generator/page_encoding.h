// The encoding a page is written in: its template's. Articles are bytes
// that pass through unchanged, except that a Windows-1252 article going
// into a UTF-8 page is converted, so the page holds one encoding.
#ifndef BRINDLEMARK_GENERATOR_PAGE_ENCODING_H_
#define BRINDLEMARK_GENERATOR_PAGE_ENCODING_H_

#include <string>
#include <string_view>

namespace bm {

/// True when pages made from `template_text` are UTF-8: the template is
/// valid UTF-8 holding a byte outside ASCII, or it declares the character
/// set UTF-8 ("charset=utf-8" in any letter case, as a meta element or an
/// HTTP header writes it: spaces around "=" and a quote before the name
/// are allowed, and "utf8" is the same name).
bool IsUtf8Template(std::string_view template_text);

/// `text` as it goes into a page: converted from Windows-1252 to UTF-8
/// (into *storage) when the page is UTF-8 and `text` is not; otherwise
/// `text` itself, byte for byte.
std::string_view ForPage(bool utf8_page, std::string_view text, std::string* storage);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PAGE_ENCODING_H_
