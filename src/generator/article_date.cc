/*
 * Turns an article's file name or modification time into a UTC moment within the years 0000 to
 * 9999, and prints such moments as fixed-width date and RFC 3339 texts. DateFromFileName checks
 * the shape of a leading YYYY-MM-DD and then the calendar, and ArticleDate prefers that date over
 * the modification time. Each printer clamps again through WithinArticleYears, so AppendNumber
 * never gets a year wider than four digits. NewerFirst orders articles by that moment, then by
 * name.
 */
#include "generator/article_date.h"

#include <algorithm>

#include "workspace/text.h"

namespace bm {
namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;

// kFirstDay and kLastDay bound WithinArticleYears; the range ends at the last second of kLastDay.
constexpr std::chrono::year_month_day kFirstDay{std::chrono::year{0}, std::chrono::January,
                                                std::chrono::day{1}};
constexpr std::chrono::year_month_day kLastDay{std::chrono::year{9999}, std::chrono::December,
                                               std::chrono::day{31}};

// The number `text` spells in decimal digits, or -1.
int Digits(std::string_view text) {
  // Callers pass fixed slices of two or four characters, so the value stays at most 9999; a sign
  // such as the '+' of "+026" gives -1.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void AppendNumber(std::string* out, int value, int width) {
  // Fills from the right over a field of zeros: 7 at width 2 gives "07", 0 leaves "00"; digits
  // beyond the width would be dropped, which the year clamp keeps from happening.
  std::string digits(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  *out += digits;
}

}  // namespace

ArticleTime WithinArticleYears(ArticleTime time) {
  const ArticleTime first{sys_days(kFirstDay)};
  // The start of the day after 9999-12-31, less one second: 9999-12-31T23:59:59.
  const ArticleTime last = ArticleTime{sys_days(kLastDay)} + days{1} - seconds{1};
  return std::clamp(time, first, last);
}

std::optional<sys_days> DateFromFileName(std::string_view name) {
  constexpr std::size_t kLength = 10;  // YYYY-MM-DD
  // A name of exactly ten characters has nothing after the date and is refused, as is one whose
  // dashes are not at positions 4 and 7.
  if (name.size() <= kLength || name[4] != '-' || name[7] != '-') return std::nullopt;
  const char after = name[kLength];
  // A dot counts only when no other dot follows it, so "2026-12-13.md" passes and
  // "2026-12-13.draft.txt" does not.
  const bool extension_dot = after == '.' && name.find('.', kLength + 1) == std::string_view::npos;
  if (after != '-' && after != '_' && after != ' ' && !extension_dot) return std::nullopt;
  const int year = Digits(name.substr(0, 4));
  const int month = Digits(name.substr(5, 2));
  const int day = Digits(name.substr(8, 2));
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days the month lacks, such as 2026-02-30 or 1900-02-29.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

ArticleTime ArticleDate(std::string_view file_name, std::int64_t modified) {
  // A date in the name is midnight UTC, and `modified` goes unused.
  if (const std::optional<sys_days> date = DateFromFileName(file_name)) return ArticleTime(*date);
  // Far beyond the clamp's years, but no overflow in seconds.
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;
  return WithinArticleYears(ArticleTime(seconds(std::clamp(modified, -kLimit, kLimit))));
}

std::string DateText(ArticleTime time) {
  // floor rounds down, not toward zero, so one second before 1970 gives 1969-12-31.
  const std::chrono::year_month_day date{std::chrono::floor<days>(WithinArticleYears(time))};
  std::string text;
  AppendNumber(&text, static_cast<int>(date.year()), 4);
  text += '-';
  AppendNumber(&text, static_cast<int>(static_cast<unsigned>(date.month())), 2);
  text += '-';
  AppendNumber(&text, static_cast<int>(static_cast<unsigned>(date.day())), 2);
  return text;
}

std::string Rfc3339Text(ArticleTime time) {
  time = WithinArticleYears(time);
  // The time since that day's midnight: 1797170602 gives 14:03:22.
  const std::chrono::hh_mm_ss clock(time - std::chrono::floor<days>(time));
  std::string text = DateText(time);
  text += 'T';
  AppendNumber(&text, static_cast<int>(clock.hours().count()), 2);
  text += ':';
  AppendNumber(&text, static_cast<int>(clock.minutes().count()), 2);
  text += ':';
  AppendNumber(&text, static_cast<int>(clock.seconds().count()), 2);
  text += 'Z';
  return text;
}

bool NewerFirst(ArticleTime a_time, std::string_view a_name, ArticleTime b_time,
                std::string_view b_name) {
  if (a_time != b_time) return a_time > b_time;
  // On the same moment the names decide, which gives std::sort a strict order.
  return CaseBlindLess(a_name, b_name);
}

}  // namespace bm
