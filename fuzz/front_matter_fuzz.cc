// An article's front matter block, read through libfyaml: whatever the
// bytes, the reader gives no block, a block read or an error placed within
// the article; the article goes on after a closing "---" line; tags are
// trimmed and each once; a UTF-8 article's values are UTF-8; and an
// article with LF line ends reads the same with CR LF or lone CR ones.
//
// The first byte chooses: 0, the rest of the bytes are the article; 1 to 3,
// they are the block between two "---" lines with LF, CR LF or CR line
// ends (every LF in the bytes turned into that line end).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "generator/front_matter.h"
#include "workspace/text.h"

namespace {

using bm::FrontMatter;
using bm::FrontMatterError;
using bm::FrontMatterResult;

std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

int LineCount(std::string_view text) {
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++lines;
  }
  return lines;
}

void CheckError(std::string_view article, const FrontMatterError& error) {
  FUZZ_CHECK(error.line >= 1 && error.line <= LineCount(article));
  FUZZ_CHECK(error.column >= 1);
  FUZZ_CHECK(!error.message.empty());
  FUZZ_CHECK(bm::AsciiLower(error.message[0]) == error.message[0]);
}

void CheckMatter(std::string_view article, const FrontMatter& matter) {
  // The article goes on after a "---" line and its line end.
  FUZZ_CHECK(matter.restOffset >= 8 && matter.restOffset <= article.size());
  const std::string_view before = article.substr(0, matter.restOffset);
  const std::size_t fence = before.rfind("---");
  FUZZ_CHECK(fence != std::string_view::npos && fence > 0);
  FUZZ_CHECK(article[fence - 1] == '\n' || article[fence - 1] == '\r');
  const bool utf8 = bm::IsValidUtf8(article);
  const auto check_text = [utf8](std::string_view text) {
    FUZZ_CHECK(!utf8 || bm::IsValidUtf8(text));
  };
  for (const std::optional<std::string>* text : {&matter.title, &matter.slug, &matter.summary}) {
    if (*text) check_text(**text);
  }
  for (std::size_t i = 0; i < matter.tags.size(); ++i) {
    const std::string& tag = matter.tags[i];
    check_text(tag);
    FUZZ_CHECK(!tag.empty() && tag.front() != ' ' && tag.back() != ' ');
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(!bm::EqualsIgnoreCase(tag, matter.tags[j]));
  }
  for (std::size_t i = 0; i < matter.unknownKeys.size(); ++i) {
    check_text(matter.unknownKeys[i]);
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(matter.unknownKeys[i] != matter.unknownKeys[j]);
    for (const char* known : {"title", "slug", "summary", "date", "draft", "tags"})
      FUZZ_CHECK(matter.unknownKeys[i] != known);
  }
  if (matter.date) {
    FUZZ_CHECK(bm::WithinArticleYears(*matter.date) == *matter.date);
  }
}

std::optional<FrontMatterResult> Check(std::string_view article) {
  const std::optional<FrontMatterResult> result = bm::ReadFrontMatter(article);
  const std::string_view start =
      article.substr(article.starts_with(bm::kUtf8Bom) ? bm::kUtf8Bom.size() : 0);
  if (!start.starts_with("---")) FUZZ_CHECK(!result.has_value());
  if (!result) return result;
  if (const auto* error = std::get_if<FrontMatterError>(&*result)) {
    CheckError(article, *error);
  } else {
    CheckMatter(article, std::get<FrontMatter>(*result));
  }
  return result;
}

// True when the two results say the same, but for where the article goes
// on.
bool SameReading(const std::optional<FrontMatterResult>& a,
                 const std::optional<FrontMatterResult>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->index() != b->index()) return false;
  if (const auto* error = std::get_if<FrontMatterError>(&*a)) {
    const auto& other = std::get<FrontMatterError>(*b);
    return error->line == other.line && error->column == other.column &&
           error->message == other.message;
  }
  const auto& x = std::get<FrontMatter>(*a);
  const auto& y = std::get<FrontMatter>(*b);
  return x.title == y.title && x.slug == y.slug && x.summary == y.summary && x.date == y.date &&
         x.draft == y.draft && x.tags == y.tags && x.unknownKeys == y.unknownKeys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bm::fuzz::FuzzInput input(data, size);
  const int mode = input.Pick(0, 3);
  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string text(rest.substr(size > 0 ? 1 : 0));
  if (mode == 0) {
    Check(text);
    return 0;
  }
  const std::string_view line_end = mode == 1 ? "\n" : mode == 2 ? "\r\n" : "\r";
  const std::string article = "---\n" + text + "\n---\nBody\n";
  const std::optional<FrontMatterResult> result = Check(WithLineEnds(article, line_end));
  FUZZ_CHECK(result.has_value());
  // Line ends never change what the block says, nor where an error is.
  if (mode != 1 && text.find('\r') == std::string::npos) FUZZ_CHECK(SameReading(result, Check(article)));
  return 0;
}
