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

/// The file name of a page, before CleanFileName.
///
/// Rows 0-2 name it from the title, made ASCII by AsciiTitle and lowered.
/// Spaces, hyphens and the characters ":", "/", "\", "?", "*" and "," stand
/// between words: each run of them becomes one separator ("-" in row 0,
/// "_" in row 1, where "_" stands between words too, none in row 2), and
/// none begins or ends the name. Letters, digits, ".", "+" and (but in row
/// 1) "_" are kept; every other character, the apostrophe among them, is
/// left out. A name that comes out empty or beginning with "." is
/// "article-" and `page_number` instead. Then "." and the extension as
/// entered follow, its "-" turned into "_" in row 1 and removed in row 2.
/// A title of ASCII letters and digits with single spaces between words
/// gives "-" for each space, lowered.
///
/// Any other position makes the naming text a prefix followed by
/// `page_number` and "." and the extension.
std::string PageFileName(std::string_view title, const OutputNaming& naming,
                         std::string_view extension, int page_number);
/// PageFileName into *name (not `title` itself), whose room serves again.
void PageFileNameInto(std::string_view title, const OutputNaming& naming,
                      std::string_view extension, int page_number, std::string* name);

/// The longest name a page is given, in bytes: a file name may have 255,
/// and the rest leaves room for a number that tells two pages apart.
inline constexpr std::size_t kLongestPageName = 240;

/// `name`, a page name that `naming` gives with `extension` (CleanFileName
/// done), with `number` put before its extension in the naming's style:
/// "ugol.html" and 2 give "ugol-2.html" ("ugol_2.html" with underscores,
/// "ugol2.html" joined). A number below 2 adds nothing. Either way the part
/// before the extension is cut so the whole fits kLongestPageName bytes.
std::string NumberedPageName(std::string_view name, const OutputNaming& naming,
                             std::string_view extension, int number);

/// `title` in ASCII, for naming its page: decoded as UTF-8 or Windows-1252,
/// transliterated by ICU's "Any-Latin; Latin-ASCII" (é to e, ß to ss, Greek
/// and Cyrillic to Latin letters, Chinese to pinyin), and whatever is still
/// outside ASCII left out. An ASCII title comes back as it is, without ICU.
/// Safe to call from any thread.
std::string AsciiTitle(std::string_view title);

/// Whether a page named by `naming` takes its name from its title.
bool NamesFromTitle(const OutputNaming& naming);

/// `name` with ":", "/", "\", "?", "*", ",", "'" and the Windows-1252 right
/// single quotation mark (0x92) turned into spaces, and every byte that is
/// not a letter A-Z or a-z, a digit, ".", "-", "_", "+" or a space removed.
std::string CleanFileName(std::string_view name);
/// CleanFileName into *clean, whose room serves again.
void CleanFileNameInto(std::string_view name, std::string* clean);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PAGE_NAMING_H_
