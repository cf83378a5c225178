/*
 * Table tests of the serving rules. Each test lists inputs beside the expected answer and runs
 * every row through one function, streaming the input into the failure message so a failing row
 * names itself. The path table covers percent-escapes, dot names, backslashes, NUL and malformed
 * targets. The host table covers ports and names that are not loopback. The other tables cover
 * content types by extension, where text is placed before the body end tag, and HTML escaping.
 */
#include "live_preview/serving_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace bm {
namespace {

// One row of the path table. segments and folder are compared only for kServe rows.
struct PathCase {
  const char* raw;
  PathVerdict verdict;
  std::vector<std::string> segments;
  bool folder;
};

TEST(ServingRulesTest, RequestPathsAreDecodedOnceAndKeptInsideTheFolder) {
  // The "decoded once" rows depend on order. Decoding comes before splitting, so "%2f" splits a
  // name and "%2e%2e" is refused, but "%252e%252e" decodes only to "%2e%2e", a plain name that
  // does not start with ".".
  const PathCase cases[] = {
      {"/", PathVerdict::kServe, {}, true},
      {"/index.html", PathVerdict::kServe, {"index.html"}, false},
      {"/posts/", PathVerdict::kServe, {"posts"}, true},
      {"//posts//a.html", PathVerdict::kServe, {"posts", "a.html"}, false},
      {"/with%20space.html", PathVerdict::kServe, {"with space.html"}, false},
      {"/caf%C3%A9.html", PathVerdict::kServe, {"caf\xC3\xA9.html"}, false},
      {"/a+b.html", PathVerdict::kServe, {"a+b.html"}, false},  // "+" is no space in a path
      {"/a%2fb.html", PathVerdict::kServe, {"a", "b.html"}, false},
      {"/%252e%252e/x", PathVerdict::kServe, {"%2e%2e", "x"}, false},  // decoded once only
      {"/../secret", PathVerdict::kForbidden, {}, false},
      {"/..", PathVerdict::kForbidden, {}, false},
      {"/a/../../secret", PathVerdict::kForbidden, {}, false},
      {"/./index.html", PathVerdict::kForbidden, {}, false},
      {"/%2e%2e/secret", PathVerdict::kForbidden, {}, false},
      {"/%2E%2E/secret", PathVerdict::kForbidden, {}, false},
      {"/%2e%2E/secret", PathVerdict::kForbidden, {}, false},
      {"/.%2e/secret", PathVerdict::kForbidden, {}, false},
      {"/..%2fsecret", PathVerdict::kForbidden, {}, false},
      {"/..%2Fsecret", PathVerdict::kForbidden, {}, false},
      {"/..\\secret", PathVerdict::kForbidden, {}, false},
      {"/..%5csecret", PathVerdict::kForbidden, {}, false},
      {"/a%5Cb", PathVerdict::kForbidden, {}, false},
      {"/index.html%00.css", PathVerdict::kForbidden, {}, false},
      {"/%00", PathVerdict::kForbidden, {}, false},
      {"/.git/config", PathVerdict::kForbidden, {}, false},
      {"/.htaccess", PathVerdict::kForbidden, {}, false},
      {"", PathVerdict::kMalformed, {}, false},
      {"index.html", PathVerdict::kMalformed, {}, false},
      {"http://example.com/", PathVerdict::kMalformed, {}, false},
      {"*", PathVerdict::kMalformed, {}, false},
      {"/%", PathVerdict::kMalformed, {}, false},
      {"/%2", PathVerdict::kMalformed, {}, false},
      {"/%zz", PathVerdict::kMalformed, {}, false},
      {"/%2g", PathVerdict::kMalformed, {}, false},
  };
  for (const PathCase& c : cases) {
    const RequestPath path = ParseRequestPath(c.raw);
    EXPECT_EQ(path.verdict, c.verdict) << c.raw;
    // Refused rows check the verdict alone. Their segments and folder fields are written for form
    // but never compared.
    if (c.verdict != PathVerdict::kServe) continue;
    EXPECT_EQ(path.segments, c.segments) << c.raw;
    EXPECT_EQ(path.folder, c.folder) << c.raw;
  }
}

TEST(ServingRulesTest, OnlyLoopbackNamesWithThePortAreHosts) {
  struct Case {
    const char* host;
    int port;
    bool allowed;
  };
  // With port 8642, every bare name is refused. Only with port 80 may ":PORT" be left out, as the
  // last three rows show, including "[::1]", whose colons all lie inside the brackets.
  const Case cases[] = {
      {"127.0.0.1:8642", 8642, true},
      {"localhost:8642", 8642, true},
      {"LocalHost:8642", 8642, true},
      {"[::1]:8642", 8642, true},
      {"127.0.0.1:8643", 8642, false},  // another port
      {"127.0.0.1", 8642, false},       // the port left out
      {"localhost", 8642, false},
      {"127.0.0.1:", 8642, false},
      {"127.0.0.1:08642", 8642, false},
      {"localhost.:8642", 8642, false},
      {"evil.example:8642", 8642, false},  // a rebinding name
      {"localhost.evil.example:8642", 8642, false},
      {"127.0.0.2:8642", 8642, false},
      {"[::1]", 8642, false},
      {"", 8642, false},
      {"localhost", 80, true},  // a browser leaves out the default port
      {"127.0.0.1:80", 80, true},
      {"[::1]", 80, true},
  };
  // The port is streamed too, because the same host passes or fails depending on it.
  for (const Case& c : cases)
    EXPECT_EQ(IsLoopbackHost(c.host, c.port), c.allowed) << c.host << " port " << c.port;
}

TEST(ServingRulesTest, ContentTypesComeFromTheExtension) {
  struct Case {
    const char* name;
    const char* page_extension;
    const char* type;
  };
  // page_extension changes the answer only for "page.php". In "archive.tar.gz" only the last
  // extension, "gz", counts, and it is not in the table. "a.b/CNAME" checks that the extension
  // comes from the name after the final "/".
  const Case cases[] = {
      {"index.html", "html", "text/html"},
      {"INDEX.HTM", "html", "text/html"},
      {"page.php", "php", "text/html"},  // the site's own page extension
      {"page.php", "html", "application/octet-stream"},
      {"a/b/site.css", "html", "text/css"},
      {"app.js", "html", "text/javascript"},
      {"module.mjs", "html", "text/javascript"},
      {"data.json", "html", "application/json"},
      {"logo.png", "html", "image/png"},
      {"photo.JPG", "html", "image/jpeg"},
      {"photo.jpeg", "html", "image/jpeg"},
      {"anim.gif", "html", "image/gif"},
      {"icon.svg", "html", "image/svg+xml"},
      {"favicon.ico", "html", "image/x-icon"},
      {"pic.webp", "html", "image/webp"},
      {"pic.avif", "html", "image/avif"},
      {"fonts/a.woff", "html", "font/woff"},
      {"fonts/a.woff2", "html", "font/woff2"},
      {"fonts/a.ttf", "html", "font/ttf"},
      {"fonts/a.OTF", "html", "font/otf"},
      {"paper.pdf", "html", "application/pdf"},
      {"clip.mp4", "html", "video/mp4"},
      {"clip.webm", "html", "video/webm"},
      {"song.mp3", "html", "audio/mpeg"},
      {"song.ogg", "html", "audio/ogg"},
      {"app.wasm", "html", "application/wasm"},
      {"site.zip", "html", "application/zip"},
      {"feed.xml", "html", "application/atom+xml"},
      {"out/Feed.XML", "html", "application/atom+xml"},
      {"sitemap.xml", "html", "application/xml"},
      {"notes.txt", "html", "text/plain"},
      {"archive.tar.gz", "html", "application/octet-stream"},
      {"README", "html", "application/octet-stream"},
      {"CNAME", "html", "application/octet-stream"},
      {"a.b/CNAME", "html", "application/octet-stream"},  // the folder's dot is no extension
      {".css", "html", "application/octet-stream"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContentTypeFor(c.name, c.page_extension), c.type) << c.name;
}

TEST(ServingRulesTest, TheScriptGoesBeforeTheLastBodyEndTag) {
  struct Case {
    const char* page;
    const char* result;
  };
  // The <pre> row shows why the last "</body" is chosen: the one inside <pre> comes earlier and is
  // passed over. "</bodyguard>" does not count, so that page gets the insert at its end, while a
  // tag cut off at the very end, "x</body", still counts.
  const Case cases[] = {
      {"<html><body>Hi</body></html>", "<html><body>Hi[S]</body></html>"},
      {"<BODY>Hi</BODY>\r\n", "<BODY>Hi[S]</BODY>\r\n"},
      {"<body>Hi</Body >", "<body>Hi[S]</Body >"},
      // A "</body>" quoted in the text comes before the real one.
      {"<body><pre>&lt;/body&gt; </body></pre></body>", "<body><pre>&lt;/body&gt; </body></pre>[S]</body>"},
      {"<p>no body tag</p>", "<p>no body tag</p>[S]"},
      {"", "[S]"},
      {"<body>x</bodyguard>", "<body>x</bodyguard>[S]"},
      {"x</body", "x[S]</body"},
  };
  // The same insert goes into every row, so each expected result differs from its page only by
  // where that text lands.
  for (const Case& c : cases) EXPECT_EQ(InsertBeforeBodyEnd(c.page, "[S]"), c.result) << c.page;
}

TEST(ServingRulesTest, MessagesAreEscapedForHtml) {
  // All five special characters appear, each turned into its reference form.
  EXPECT_EQ(EscapeHtml("line 1: <b>\"a\" & 'b'</b>"),
            "line 1: &lt;b&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/b&gt;");
  // UTF-8 bytes above 0x7F are left untouched, because the switch only matches ASCII characters.
  EXPECT_EQ(EscapeHtml("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace bm
