/*
 * Checks ReadFrontMatter in two ways. A table of cases turns each result into one line of text
 * with Describe and compares it with the text the case expects. A second test feeds blocks built
 * to exhaust the parser: very deep nesting, chains of aliases and blocks past the size cap. Each
 * must be refused with a given message or read to a single tag. The expected texts follow
 * Describe's format: fields in a fixed order, each ending in "; ", with control bytes written as
 * escapes such as \x0A.
 */
#include "generator/front_matter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "workspace/text.h"

namespace bm {
namespace {

// A result as one line: "no block", "LINE:COLUMN message", or the fields
// given, in a fixed order, with the rest of the article after "rest=".
std::string Describe(std::string_view article, const std::optional<FrontMatterResult>& result) {
  // An empty optional means no block was found, so the article reads as if it had no front matter.
  if (!result) return "no block";
  // An error shows as "line:column message". For example, "draft: maybe" on the block's second
  // line gives "2:8", because "maybe" starts at the eighth character.
  if (const auto* error = std::get_if<FrontMatterError>(&*result)) {
    return std::to_string(error->line) + ":" + std::to_string(error->column) + " " +
           error->message;
  }
  const FrontMatter& matter = std::get<FrontMatter>(*result);
  std::string text;
  // Each field is appended as "name=value; " with its controls escaped. This keeps the whole
  // result on one line and is why every expected text ends in "; ".
  const auto add = [&text](std::string_view name, std::string_view value) {
    text += std::string(name) + "=" + EscapeControls(value) + "; ";
  };
  // Fields are printed in this order whatever order the block wrote them in, so the "every key"
  // case lists its date before its draft and its tags.
  if (matter.title) add("title", *matter.title);
  // The date is printed in UTC. For example, "2026-12-14T09:30:00+01:00" in a block shows as
  // "2026-12-14T08:30:00Z".
  if (matter.date) add("date", Rfc3339Text(*matter.date));
  // Draft is named only when it is true, so "draft: No" adds nothing to the text.
  if (matter.draft) text += "draft; ";
  for (const std::string& tag : matter.tags) add("tag", tag);
  if (matter.slug) add("slug", *matter.slug);
  if (matter.summary) add("summary", *matter.summary);
  for (const std::string& key : matter.unknownKeys) add("unknown", key);
  // Guards the substr below, which throws std::out_of_range past the end. An offset equal to the
  // size gives an empty rest, shown as "rest=; ".
  if (matter.restOffset > article.size()) return text + "rest past the end";
  add("rest", article.substr(matter.restOffset));
  return text;
}

// One table entry: a name for SCOPED_TRACE, the article's bytes, and the Describe text it must
// give.
struct Case {
  const char* name;
  std::string article;
  std::string expected;
};

// Every key, every wrong value, the line ends, the encodings, and what is
// no block at all. Errors are placed in the article file: the opening
// "---" is line 1.
const Case kCases[] = {
    // What is a block and what is not.
    {"no block", "A title\nThe body\n", "no block"},
    {"no closing line", "---\ntitle: x\nThe body\n", "no block"},
    {"only an opening line", "---", "no block"},
    {"opening line with more", "--- title: x\n---\nBody\n", "no block"},
    {"four dashes", "----\ntitle: x\n---\n", "no block"},
    {"indented opening", " ---\ntitle: x\n---\n", "no block"},
    {"indented closing", "---\ntitle: x\n ---\nBody\n", "no block"},
    {"empty block", "---\n---\nTitle\nBody\n", "rest=Title\\x0ABody\\x0A; "},
    {"comments only", "---\n# nothing yet\n---\nTitle\n", "rest=Title\\x0A; "},
    {"fences with blanks, closing without line end", "--- \t\ntitle: T\n---  ", "title=T; rest=; "},
    {"byte order mark", "\xEF\xBB\xBF---\ntitle: T\n---\nBody", "title=T; rest=Body; "},
    {"text article: the title comes after the block", "---\ntags: walks\n---\nA walk\r\nIt rained.",
     "tag=walks; rest=A walk\\x0D\\x0AIt rained.; "},

    // Every key.
    {"every key",
     "---\n"
     "title: \"A walk: by the river\"\n"
     "date: 2026-12-14T09:30:00+01:00\n"
     "draft: yes\n"
     "tags: [walks, ' Rivers ', '', rivers, WALKS, photos]\n"
     "slug: by-the-river\n"
     "summary: >\n  Out early,\n  back late.\n"
     "layout: wide\n"
     "layout: narrow\n"
     "weather: rain\n"
     "---\n"
     "Body\n",
     "title=A walk: by the river; date=2026-12-14T08:30:00Z; draft; tag=walks; tag=Rivers; "
     "tag=photos; slug=by-the-river; summary=Out early, back late.\\x0A; unknown=layout; "
     "unknown=weather; rest=Body\\x0A; "},
    {"tags as a block list", "---\ntags:\n  - one\n  -\n  - Two, three\n---\n",
     "tag=one; tag=Two, three; rest=; "},
    {"one tag, not split at commas", "---\ntags: one, two\n---\n", "tag=one, two; rest=; "},
    {"draft in any case", "---\ndraft: TRUE\n---\n", "draft; rest=; "},
    {"draft: no", "---\ndraft: No\n---\n", "rest=; "},
    {"keys without values count as not given", "---\ntitle:\nslug: ~\ndate: null\ntags:\n---\nT\n",
     "rest=T\\x0A; "},
    {"a quoted null is a text", "---\ntitle: 'null'\n---\n", "title=null; rest=; "},
    {"an alias", "---\nname: &n Walks\ntitle: *n\ntags: [*n]\n---\n",
     "title=Walks; tag=Walks; unknown=name; rest=; "},

    // Dates.
    {"a day is its midnight", "---\ndate: 2026-12-14\n---\n", "date=2026-12-14T00:00:00Z; rest=; "},
    {"a time without seconds, in UTC", "---\ndate: 2026-12-14T09:30Z\n---\n",
     "date=2026-12-14T09:30:00Z; rest=; "},
    {"a space before the time and the zone", "---\ndate: 2026-12-14 09:30:00 -05:00\n---\n",
     "date=2026-12-14T14:30:00Z; rest=; "},
    {"fractions of a second ignored, no zone is UTC", "---\ndate: 2026-12-31T23:59:59.999\n---\n",
     "date=2026-12-31T23:59:59Z; rest=; "},
    {"a zone across midnight", "---\ndate: '2026-01-01T00:30+0100'\n---\n",
     "date=2025-12-31T23:30:00Z; rest=; "},
    {"a leap second", "---\ndate: 2016-12-31T23:59:60Z\n---\n", "date=2016-12-31T23:59:59Z; rest=; "},
    {"before the year 0000", "---\ndate: 0000-01-01T00:00+01:00\n---\n",
     "date=0000-01-01T00:00:00Z; rest=; "},
    {"after the year 9999", "---\ndate: 9999-12-31T23:00-05:00\n---\n",
     "date=9999-12-31T23:59:59Z; rest=; "},

    // Values of the wrong form.
    {"a mapping as a title", "---\ntitle: {a: 1}\n---\n", "2:8 title is not one text"},
    {"a list as a slug", "---\nslug:\n  - a\n---\n", "3:3 slug is not one text"},
    {"a list as a summary", "---\nsummary: [a]\n---\n", "2:10 summary is not one text"},
    {"draft: maybe", "---\ntitle: T\ndraft: maybe\n---\n", "3:8 draft is neither true nor false"},
    {"date: someday", "---\ndate: someday\n---\n", "2:7 date is not YYYY-MM-DD or an ISO 8601 time"},
    {"a date without its time", "---\ndate: 2026-12-14T\n---\n",
     "2:7 date is not YYYY-MM-DD or an ISO 8601 time"},
    {"an hour past 23", "---\ndate: 2026-12-14 24:00\n---\n",
     "2:7 date is not YYYY-MM-DD or an ISO 8601 time"},
    {"a zone of the wrong form", "---\ndate: 2026-12-14T09:30+1:00\n---\n",
     "2:7 date is not YYYY-MM-DD or an ISO 8601 time"},
    {"no day of the calendar", "---\ndate: 2026-02-29\n---\n", "2:7 date is not a day of the calendar"},
    {"tags as a mapping", "---\ntags:\n  a: 1\n---\n", "3:3 tags is a mapping, not a list of tags"},
    {"a list as a tag, columns in characters", "---\ntags: [\xC3\xA9, [a]]\n---\n",
     "2:11 a tag is a list or mapping"},
    {"a key given twice", "---\ntitle: A\nslug: s\ntitle: B\n---\n", "4:1 title is given more than once"},
    {"a list as a key", "---\n[a]: 1\n---\n", "2:1 a key is a list or mapping, not a name"},
    {"an alias without an anchor", "---\ntitle: *nowhere\n---\n",
     "2:8 not valid YAML: an alias names no anchor"},
    {"not a mapping", "---\n- a\n- b\n---\n", "2:1 the front matter is not a mapping of keys to values"},
    {"an alias of a list as a title", "---\nlist: &l [a]\ntitle: *l\n---\n", "3:8 title is not one text"},
    {"a text alone", "---\njust words\n---\n", "2:1 the front matter is not a mapping of keys to values"},

    // Not valid YAML.
    {"a list never closed", "---\ntitle: T\ntags: [a, b\n---\nBody\n",
     "4:1 not valid YAML: flow sequence without a closing bracket"},
    {"a mapping on a mapping's line", "---\ntitle: a: b\n---\n",
     "2:9 not valid YAML: invalid nested block mapping on the same line"},
    {"a byte-order mark inside the block", "---\ntitle: T\ntags: 'a''\xEF\xBB\xBF'\n---\n",
     "3:11 not valid YAML: a byte-order mark inside the front matter"},
    {"two documents", "---\ntitle: T\n...\nslug: s\n---\n", "4:1 not valid YAML: more than one document"},

    // Line ends: an error's line counts every kind.
    {"CR LF", "---\r\ntitle: T\r\ndraft: true\r\n---\r\nBody\r\n",
     "title=T; draft; rest=Body\\x0D\\x0A; "},
    {"CR LF, an error", "---\r\ntitle: T\r\ndraft: maybe\r\n---\r\n",
     "3:8 draft is neither true nor false"},
    {"lone CR", "---\rtitle: T\rtags: [a]\r---\rBody\r", "title=T; tag=a; rest=Body\\x0D; "},
    {"lone CR, an error", "---\rtitle: T\r\rdraft: maybe\r---\r", "4:8 draft is neither true nor false"},

    // Windows-1252: an article that is not UTF-8 gets its values back in
    // Windows-1252; characters the code page lacks as references.
    {"Windows-1252", "---\ntitle: \"Caf\xE9 \\u20ac\"\ntags: [\"\\u4e00\", na\xEFve]\n---\nBody\n",
     "title=Caf\xE9 \x80; tag=&#19968;; tag=na\xEFve; rest=Body\\x0A; "},
    {"Windows-1252, an error after an accent", "---\ntags: [\xE9, [a]]\n---\n",
     "2:11 a tag is a list or mapping"},
    {"UTF-8 escapes stay UTF-8", "---\ntitle: \"\\u4e00\"\n---\n", "title=\xE4\xB8\x80; rest=; "},
};

TEST(FrontMatterTest, ReadsTheBlockOrSaysWhyNot) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE tags any failure with the case's name, so one bad case does not hide the
    // others.
    EXPECT_EQ(Describe(c.article, ReadFrontMatter(c.article)), c.expected);
  }
}

// Bytes built to exhaust the parser: each is refused or read, never a
// crash, a stack overflow or memory without bound.
TEST(FrontMatterTest, SurvivesHostileBlocks) {
  // Every hostile text gets both fences and a body, so a block is always found and the test can
  // assert that a result is there.
  const auto block = [](const std::string& text) { return "---\n" + text + "\n---\nBody\n"; };
  // Nine lists of nine aliases of the list before: 9^9 tags if expanded.
  std::string laughs = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  // Lists b to i each hold nine aliases of the list before. The leaves multiply by nine per level:
  // 9^9 = 387,420,489 "lol" if the aliases were copied.
  for (char name = 'b'; name <= 'i'; ++name) {
    laughs += std::string(1, name) + ": &" + name + " [";
    // A ", " goes before every item but the first, and char(name - 1) names the anchor of the
    // previous list.
    for (int i = 0; i < 9; ++i) laughs += std::string(i > 0 ? ", " : "") + "*" + char(name - 1);
    laughs += "]\n";
  }
  // Each "*n, " is 4 bytes, so 15,000 aliases make 60,000 bytes. With the lead this is 60,019
  // bytes, under the 64 KiB cap, so the parser really reads them.
  std::string many_aliases = "name: &n x\ntags: [";
  for (int i = 0; i < 15000; ++i) many_aliases += "*n, ";
  many_aliases += "]";
  // Line i is indented by i spaces, nesting 299 block lists. That is about 45,455 bytes, well
  // under the cap, so the refusal comes from the depth limit and not from the size.
  std::string deep_block = "title:\n";
  for (int i = 1; i < 300; ++i) deep_block += std::string(static_cast<std::size_t>(i), ' ') + "-\n";

  const struct {
    const char* name;
    std::string article;
    std::string expected;
  } cases[] = {
      {"100,000 [", block("tags: " + std::string(100000, '[')),
       "the front matter is longer than 64 KiB"},
      {"100,000 {", block("tags: " + std::string(100000, '{')),
       "the front matter is longer than 64 KiB"},
      {"60,000 [ closed", block("x: " + std::string(30000, '[') + std::string(30000, ']')),
       "not valid YAML: max depth (64) exceeded"},
      {"60,000 {a: closed",
       block("x: " + [] {
         // 10,000 "{a: " openers plus "1" and 10,000 closers make 50,001 bytes, inside the cap and
         // far past 64 levels.
         std::string text;
         for (int i = 0; i < 10000; ++i) text += "{a: ";
         return text + "1" + std::string(10000, '}');
       }()),
       "not valid YAML: max depth (64) exceeded"},
      {"300 levels of block lists", block(deep_block), "not valid YAML: max depth (64) exceeded"},
      {"billion laughs as tags", block(laughs + "tags: *i"), "a tag is a list or mapping"},
      {"billion laughs as a title", block(laughs + "title: *i"), "title is not one text"},
      {"15,000 aliases of one tag", block(many_aliases), ""},
  };
  // The 100,000-byte cases exceed 65,536 bytes and are refused before parsing. The closed
  // 60,003-byte and 50,004-byte cases reach the parser and stop at its depth limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FrontMatterResult> result = ReadFrontMatter(c.article);
    ASSERT_TRUE(result.has_value());
    // An empty expected message marks the one case that must be read, not refused.
    if (c.expected.empty()) {
      ASSERT_TRUE(std::holds_alternative<FrontMatter>(*result));
      // Tags are kept once whatever their case, so the 15,000 aliases of "x" collapse to the
      // single tag "x".
      EXPECT_EQ(std::get<FrontMatter>(*result).tags, std::vector<std::string>{"x"});
    } else {
      // The alias chains are refused once their first item turns out to be a list, not a text: as
      // a tag, "a tag is a list or mapping"; as a title, "title is not one text".
      ASSERT_TRUE(std::holds_alternative<FrontMatterError>(*result));
      EXPECT_EQ(std::get<FrontMatterError>(*result).message, c.expected);
    }
  }
}

}  // namespace
}  // namespace bm
