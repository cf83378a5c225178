// An article's date: from a date at the start of its file name, otherwise
// from the file's modification time; UTC throughout. The texts it is shown
// as, and the newest-first order of articles.
#ifndef BRINDLEMARK_GENERATOR_ARTICLE_DATE_H_
#define BRINDLEMARK_GENERATOR_ARTICLE_DATE_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

/// A moment in UTC, to the second.
using ArticleTime = std::chrono::sys_seconds;

/// `time` within the years a four-digit year can show, 0000 to 9999: the
/// first or last second of them when it falls outside.
ArticleTime WithinArticleYears(ArticleTime time);

/// The date a file name starts with: "YYYY-MM-DD" followed by "-", "_", a
/// space, or the "." that starts the extension ("2026-12-13-walk.txt",
/// "2026-12-13.md"). Nothing when the name starts otherwise or the date is
/// no day of the calendar ("2026-02-30-").
std::optional<std::chrono::sys_days> DateFromFileName(std::string_view file_name);

/// The date of the article `file_name`: the date its name starts with, at
/// midnight; otherwise `modified`, the file's modification time in seconds
/// since 1970-01-01 UTC. Kept within the years 0000 to 9999.
ArticleTime ArticleDate(std::string_view file_name, std::int64_t modified);

/// The date as "YYYY-MM-DD" (the value of "%ARTICLEDATE%").
std::string DateText(ArticleTime time);

/// The moment as RFC 3339 in UTC, "YYYY-MM-DDTHH:MM:SSZ" (for feeds and
/// sitemaps).
std::string Rfc3339Text(ArticleTime time);

/// The newest-first order of articles: a later date first; on the same
/// date, by file name in the program's order of names (CaseBlindLess).
bool NewerFirst(ArticleTime a_time, std::string_view a_name, ArticleTime b_time,
                std::string_view b_name);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ARTICLE_DATE_H_
