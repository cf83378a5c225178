// Names and colours of the generated pages: the colour text of the
// background placeholder, a page's file name by the naming scheme, and the
// cleaning that keeps only characters a file name can hold.
#ifndef BRINDLEMARK_GENERATOR_PAGE_NAMING_H_
#define BRINDLEMARK_GENERATOR_PAGE_NAMING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "workspace/project_settings.h"

namespace bm {

/// Six lower-case hexadecimal digits in the order red, green, blue, without
/// "#", of a colour value that keeps red in its low byte (255 gives
/// "ff0000"). Only the low 24 bits are used.
std::string HtmlColorText(std::int32_t color);

/// The raw file name of a page, before CleanFileName. Rows 0-2 derive it
/// from the title (spaces as "-", A-Z lower-cased, then "." and the
/// extension as entered; row 1 turns every "-" of the whole name into "_",
/// row 2 removes them). Any other position makes the naming text a prefix
/// followed by `page_number` and "." and the extension.
std::string PageFileName(std::string_view title, const OutputNaming& naming,
                         std::string_view extension, int page_number);

/// `name` with ":", "/", "\", "?", "*", ",", "'" and the Windows-1252 right
/// single quotation mark (0x92) turned into spaces, and every byte that is
/// not a letter A-Z or a-z, a digit, ".", "-", "_", "+" or a space removed.
std::string CleanFileName(std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PAGE_NAMING_H_
