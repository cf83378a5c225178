/*
 * Checks the site's addresses built from the home page URL. The table test runs SiteFolderUrl,
 * PageUrl and FeedUrl on each home, so a folder, a page's address in it and the feed's address are
 * held to agree. Single calls then pin down page-name escaping, host extraction and the home
 * address.
 */
#include "generator/site_address.h"

#include <gtest/gtest.h>

#include <string>

namespace bm {
namespace {

TEST(SiteAddressTest, OnlyAbsoluteHttpAddressesCarryAFeed) {
  // Accepted: an uppercase scheme, spaces around the URL, a user, a port, a query, a fragment, a
  // bracketed host and UTF-8 bytes in the host.
  for (const char* url : {"http://example.com", "https://example.com/", "HTTPS://Example.COM/blog",
                          "  http://example.com/  ", "http://me@example.com:8080/x?y=1#z",
                          "http://[::1]:8080/", "http://b\xC3\xBC" "cher.example/"})
    EXPECT_TRUE(IsAbsoluteHttpUrl(url)) << url;
  for (const char* url : {"", "example.com", "www.example.com/blog", "/blog/", "ftp://example.com/",
                          "file:///home/me/site/", "http://", "http:///path", "http://:80/",
                          "http://me@/", "http:/example.com", "mailto:me@example.com",
                          "http://exa mple.com/", "http://example.com/a\tb", "http://example.com/\x01",
                          "http://example.com/<b>", "http://example.com/\"", "http://caf\xE9.example/",
                          "javascript:alert(1)//http://x"})
    EXPECT_FALSE(IsAbsoluteHttpUrl(url)) << url;
}

TEST(SiteAddressTest, PagesJoinTheFolderOfTheHomePage) {
  const struct {
    const char* home;
    const char* folder;
    // A null page marks a home that gives no folder. For such a case FeedUrl must be nothing.
    const char* page;  // of "canal walk.html"
  } cases[] = {
      {"http://example.com", "http://example.com/", "http://example.com/canal%20walk.html"},
      {"http://example.com/", "http://example.com/", "http://example.com/canal%20walk.html"},
      {"https://example.com/blog", "https://example.com/blog/",
       "https://example.com/blog/canal%20walk.html"},
      {"https://example.com/blog/", "https://example.com/blog/",
       "https://example.com/blog/canal%20walk.html"},
      {"http://example.com/index.html", "http://example.com/",
       "http://example.com/canal%20walk.html"},
      {"http://example.com/blog/index.htm?lang=en#top", "http://example.com/blog/",
       "http://example.com/blog/canal%20walk.html"},
      {"http://example.com?x=1", "http://example.com/", "http://example.com/canal%20walk.html"},
      {" http://me@example.com:8080/~me ", "http://me@example.com:8080/~me/",
       "http://me@example.com:8080/~me/canal%20walk.html"},
      {"http://example.com/b\xC3\xBC" "cher/", "http://example.com/b%C3%BC" "cher/",
       "http://example.com/b%C3%BC" "cher/canal%20walk.html"},
      {"example.com", "", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SiteFolderUrl(c.home), c.folder) << c.home;
    if (c.page) {
      EXPECT_EQ(PageUrl(SiteFolderUrl(c.home), "canal walk.html"), c.page) << c.home;
      // The feed's name needs no escaping, so its address is simply the folder followed by the
      // name.
      EXPECT_EQ(FeedUrl(c.home), std::string(c.folder) + "feed.xml") << c.home;
    } else {
      EXPECT_EQ(FeedUrl(c.home), std::nullopt) << c.home;
    }
  }
  // Names are encoded whole: nothing in them reads as a query, fragment or folder.
  EXPECT_EQ(PageUrl("http://x.org/", "a?b#c/d%e\\f\"g<h>i j"),
            "http://x.org/a%3Fb%23c%2Fd%25e%5Cf%22g%3Ch%3Ei%20j");
  // Every character of the plain set passes through unescaped.
  EXPECT_EQ(PageUrl("http://x.org/", "a-b._~!$&'()*+,;=:@z"), "http://x.org/a-b._~!$&'()*+,;=:@z");
  // Each byte beyond ASCII is escaped on its own, whether or not it belongs to valid UTF-8.
  EXPECT_EQ(PageUrl("http://x.org/", "\xC3\xA9t\xE9"), "http://x.org/%C3%A9t%E9");
}

TEST(SiteAddressTest, HostAndHomeAddress) {
  // The user, the password (up to the last "@"), the port, the path, the query and the fragment
  // all drop away.
  EXPECT_EQ(UrlHost("https://me:pw@www.example.com:8080/blog/?q#f"), "www.example.com");
  EXPECT_EQ(UrlHost("http://[::1]:8080/"), "[::1]");
  // The host keeps its letter case as given.
  EXPECT_EQ(UrlHost("HTTP://Example.com"), "Example.com");
  EXPECT_EQ(UrlHost("example.com"), "");
  // Trimmed and encoded, but with the query kept, unlike SiteFolderUrl's result.
  EXPECT_EQ(HomePageAddress("  http://example.com/b\xC3\xBC" "cher/?a=1&b=2  "),
            "http://example.com/b%C3%BC" "cher/?a=1&b=2");
  EXPECT_EQ(HomePageAddress("example.com"), "");
}

}  // namespace
}  // namespace bm
