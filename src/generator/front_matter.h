// An article's front matter: a YAML block between two "---" lines at the
// very start of a ".md" or ".txt" article, which says more about the
// article than its first line (its title, date, tags, ...).
//
//   ---
//   title: A walk along the river
//   date: 2026-12-14T09:30:00+01:00
//   tags: [walks, rivers]
//   ---
//   The body starts here.
//
// Only the block is read here; the article's reader goes on at
// FrontMatter::restOffset. An article without a block reads as it always
// did: its first line is the title, the rest its body.
//
// The block is parsed by libfyaml (Debian's libfyaml-dev), never by hand.
// It was chosen over yaml-cpp after measuring both (Debian 12's yaml-cpp
// 0.7.0 and libfyaml 0.7.12, g++ 12, -O2, on a busy 2-core machine):
//  - reading 10,000 typical blocks (the keys below): libfyaml 150-470 ms,
//    yaml-cpp 440-1,190 ms, libfyaml 2-3 times faster in every round;
//  - the build: a source that uses yaml-cpp took 9 s (-O0) and 26 s (-O2)
//    to compile with sanitizers, against 1.8 s and 2.3 s for libfyaml, and
//    its object file was 10 to 40 times larger;
//  - hostile bytes: neither crashed on 100,000 nested "[" or "{" or on
//    "billion laughs" aliases (both keep an alias as a reference to its
//    anchor, never a copy). libfyaml refuses nesting past 64 levels (block
//    and flow alike) with an error; yaml-cpp refuses past about 2,000 levels
//    of recursion, deep enough to matter on a thread's stack.
// Both take time and memory in proportion to the block's bytes (libfyaml
// about 0.3 s and 26 MB for 64 KiB of "["), and libfyaml's check for
// repeated keys is quadratic (100 KB of keys: 1.3 s), so the reader turns
// that check off, finds repeated keys it knows itself, and refuses a block
// longer than kFrontMatterMaxSize before handing it over.
#ifndef BRINDLEMARK_GENERATOR_FRONT_MATTER_H_
#define BRINDLEMARK_GENERATOR_FRONT_MATTER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generator/article_date.h"

namespace bm {

/// What a front matter block says. Every text is in the article's own
/// encoding: UTF-8 when the whole article is valid UTF-8, otherwise
/// Windows-1252, where a character Windows-1252 lacks (only a YAML escape
/// such as "\u4e00" can give one) is written as "&#19968;". A key given with
/// no value ("title:", "~" or "null") counts as not given.
struct FrontMatter {
  /// "title": the article's title. When given, everything from restOffset
  /// on is the body; when not, the first line from restOffset on is the
  /// title, as in an article without a block.
  std::optional<std::string> title;
  /// "slug": the page name as written (the caller cleans it into a name).
  std::optional<std::string> slug;
  /// "summary": the snippet's text, instead of the start of the body.
  std::optional<std::string> summary;
  /// "date": the article's moment in UTC, within the years 0000 to 9999. A
  /// day alone is its midnight; a time without a zone is UTC.
  std::optional<ArticleTime> date;
  /// "draft": true for an article that is not published yet.
  bool draft = false;
  /// "tags": trimmed, none empty, each once whatever its letter case (the
  /// first spelling kept), in the order written.
  std::vector<std::string> tags;
  /// The other keys, in the order written, each once.
  std::vector<std::string> unknownKeys;
  /// Where the article goes on after the block: the byte just after the
  /// closing "---" line's line end (the article's size when that line is
  /// its last and has none).
  std::size_t restOffset = 0;
};

/// Why a block cannot be read: where in the article file (line 1 is the
/// opening "---"; columns count characters, from 1) and a short lower-case
/// message ("draft is neither true nor false", "not valid YAML: ...").
/// The caller skips such an article and notes the file, line and column.
struct FrontMatterError {
  int line = 0;
  int column = 0;
  std::string message;
};

/// A block read, or why it cannot be.
using FrontMatterResult = std::variant<FrontMatter, FrontMatterError>;

/// The longest block read, in bytes between the two "---" lines; a longer
/// one is an error. Real blocks are a few hundred bytes; the cap bounds the
/// time and memory a hostile one costs the parser.
inline constexpr std::size_t kFrontMatterMaxSize = 64 * 1024;

/// Reads the front matter block at the start of `article`, the article
/// file's bytes. The block is there only when the first line (after an
/// optional UTF-8 byte-order mark) is "---", maybe followed by spaces or
/// tabs, and a later line is too; lines end at CR LF, a lone CR or a lone
/// LF. Nothing when there is no block: the article is read as before. Costs
/// a few byte compares when the article does not start with "---", so it
/// can run on every article.
///
/// The block must be a YAML mapping (an empty block is an empty one) of
/// the keys FrontMatter names; anything else, a known key with a value of
/// the wrong form, or a known key given twice is a FrontMatterError.
std::optional<FrontMatterResult> ReadFrontMatter(std::string_view article);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_FRONT_MATTER_H_
