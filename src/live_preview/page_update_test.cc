/*
 * Checks, table by table, how a build's result becomes the open pages' update and how names are
 * written into the refresh event. The first test feeds RebuildResult values to PageUpdateFor and
 * compares whole PageUpdate values through the defaulted operator==, so kind, styles and images
 * must all match. The second checks JsonString byte by byte, then a whole RefreshEventData line.
 * Each case carries its own label, streamed into the failure message.
 */
#include "live_preview/page_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bm {
namespace {

using Kind = PageUpdate::Kind;

// The cases show that one copied name that is neither a stylesheet nor a picture turns the whole
// build into a reload. The extension is taken only from the last path segment and compared without
// regard to case. A name that is only a dot and an extension counts as none.
TEST(PageUpdateTest, OnlyStylesheetsAndPicturesAreTakenInPlace) {
  struct Case {
    const char* what;
    // Aggregate order is pagesChanged, error, copiedNames, so {false, "", {"a.png"}} means only a
    // copy changed.
    RebuildResult result;
    PageUpdate update;
  };
  const Case cases[] = {
      {"nothing changed", {false, "", {}}, {Kind::kNone, {}, {}}},
      {"a page changed", {true, "", {}}, {Kind::kReload, {}, {}}},
      {"a stylesheet", {false, "", {"css/site.css"}}, {Kind::kRefresh, {"/css/site.css"}, {}}},
      {"a stylesheet's extension in capitals",
       {false, "", {"Site.CSS"}},
       {Kind::kRefresh, {"/Site.CSS"}, {}}},
      {"pictures of every kind",
       {false, "", {"a.png", "img/b.jpg", "c.JPEG", "d.gif", "e.svg", "f.webp", "g.avif",
                    "favicon.ico"}},
       {Kind::kRefresh, {},
        {"/a.png", "/img/b.jpg", "/c.JPEG", "/d.gif", "/e.svg", "/f.webp", "/g.avif",
         "/favicon.ico"}}},
      {"stylesheets and pictures together",
       {false, "", {"img/a.png", "css/site.css", "css/print.css"}},
       {Kind::kRefresh, {"/css/site.css", "/css/print.css"}, {"/img/a.png"}}},
      {"a name with spaces and accents, kept as it is",
       {false, "", {"img/caf\xC3\xA9 au lait.png"}},
       {Kind::kRefresh, {}, {"/img/caf\xC3\xA9 au lait.png"}}},
      // Whatever else changed along with the copies, the pages reload.
      {"a stylesheet and a page", {true, "", {"css/site.css"}}, {Kind::kReload, {}, {}}},
      {"a script", {false, "", {"js/app.js"}}, {Kind::kReload, {}, {}}},
      {"a stylesheet and a font", {false, "", {"css/site.css", "fonts/a.woff2"}},
       {Kind::kReload, {}, {}}},
      {"a page copied as it is", {false, "", {"about.html"}}, {Kind::kReload, {}, {}}},
      {"a file without an extension", {false, "", {"CNAME"}}, {Kind::kReload, {}, {}}},
      {"a hidden name that is all extension", {false, "", {"img/.css"}}, {Kind::kReload, {}, {}}},
      {"a folder named like a stylesheet", {false, "", {"theme.css/readme"}},
       {Kind::kReload, {}, {}}},
  };
  // A failure names its case by the `what` label rather than by index.
  for (const Case& c : cases) EXPECT_EQ(PageUpdateFor(c.result), c.update) << c.what;
}

TEST(PageUpdateTest, NamesGoIntoTheEventAsJsonStrings) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Expected values are C++ literals of JSON text. "\\n" is the two characters backslash and n,
  // never a line end.
  const Case cases[] = {
      {"/css/site.css", "\"/css/site.css\""},
      {"/a \"quoted\" name.png", "\"/a \\\"quoted\\\" name.png\""},
      {"/back\\slash.png", "\"/back\\\\slash.png\""},
      // A line end would end the event's data line: the rest would be a
      // field of the page's choosing.
      {"/x\ndata: evil\r\n.png", "\"/x\\ndata: evil\\r\\n.png\""},
      {"/tab\tand\x01\x1f\x7f.png", "\"/tab\\tand\\u0001\\u001f\\u007f.png\""},
      {std::string("/nul\0.png", 9), "\"/nul\\u0000.png\""},
      {"</script><script>alert(1)</script>.css", "\"</script><script>alert(1)</script>.css\""},
      {"/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC.png", "\"/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC.png\""},
      // Bytes that are not UTF-8 (a Latin-1 name, a cut sequence, an
      // overlong "/", a surrogate) would make the whole event unreadable.
      {"/caf\xE9.png", "\"/caf\\ufffd.png\""},
      {"/cut\xE2\x82", "\"/cut\\ufffd\\ufffd\""},
      {"/\xC0\xAF.png", "\"/\\ufffd\\ufffd.png\""},
      {"/\xED\xA0\x80.png", "\"/\\ufffd\\ufffd\\ufffd.png\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;

  // The update holds a line end in a stylesheet's name and quotes in a picture's name, so both
  // escapes reach the assembled event.
  const PageUpdate update{Kind::kRefresh, {"/css/a\nb.css"}, {"/img/a.png", "/img/\"b\".png"}};
  const std::string data = RefreshEventData(update, 17, 18);
  // The versions go out as JSON strings ("17"), not numbers.
  EXPECT_EQ(data,
            "{\"from\":\"17\",\"to\":\"18\",\"styles\":[\"/css/a\\nb.css\"],"
            "\"images\":[\"/img/a.png\",\"/img/\\\"b\\\".png\"]}");
  // Once escaped, no raw CR or LF is left, so the whole object stays on one event data line.
  EXPECT_EQ(data.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace bm
