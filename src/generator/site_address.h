// The site's absolute addresses, made from the home page URL: whether it
// can carry a feed at all, the folder its pages are in, each page's address
// and the feed's.
#ifndef BRINDLEMARK_GENERATOR_SITE_ADDRESS_H_
#define BRINDLEMARK_GENERATOR_SITE_ADDRESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace bm {

/// The names of the feed and the sitemap in the output folder, beside the
/// index page.
inline constexpr std::string_view kFeedFileName = "feed.xml";
inline constexpr std::string_view kSitemapFileName = "sitemap.xml";

/// True when `home_page_url` is an absolute http or https address: "http://"
/// or "https://" (in any letter case) and a host, valid UTF-8, holding no
/// space, control character or one of `"<>\^`{|}` (spaces around it are
/// ignored). Only then are a feed and a sitemap made.
bool IsAbsoluteHttpUrl(std::string_view home_page_url);

/// The absolute address of the folder the pages are in, ending in "/", or
/// empty when the URL is not absolute http(s). Query and fragment are
/// dropped; a last name holding a "." names a file, which is dropped too
/// ("http://x.org/index.html" gives "http://x.org/"), any other last name is
/// a folder ("http://x.org/blog" gives "http://x.org/blog/"). Bytes beyond
/// ASCII are percent-encoded.
std::string SiteFolderUrl(std::string_view home_page_url);

/// The absolute address of the page `page_name` in `site_folder` (as given
/// by SiteFolderUrl). Every byte of the name that a path segment cannot
/// hold as it is, "/", "?", "#" and "%" among them, is percent-encoded
/// ("my page.html" gives "my%20page.html").
std::string PageUrl(std::string_view site_folder, std::string_view page_name);

/// The home page URL as an absolute address for a link: without the spaces
/// around it, bytes beyond ASCII percent-encoded. Empty when it is not
/// absolute http(s).
std::string HomePageAddress(std::string_view home_page_url);

/// The feed's absolute address (the value of "%FEEDURL%"), or nothing when
/// the home page URL is not absolute http(s) and no feed is made.
std::optional<std::string> FeedUrl(std::string_view home_page_url);

/// Everything the feed and the sitemap take from the home page URL, worked
/// out once per run.
struct SiteAddress {
  std::string folder;  // SiteFolderUrl
  std::string home;    // HomePageAddress
  std::string feed;    // FeedUrl
  std::string host;    // UrlHost
};
/// The site's addresses, or nothing when the home page URL is not absolute
/// http(s).
std::optional<SiteAddress> SiteAddressOf(std::string_view home_page_url);

/// The host of an absolute http(s) address, without user name and port
/// ("https://me@www.x.org:8080/" gives "www.x.org").
std::string UrlHost(std::string_view url);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_SITE_ADDRESS_H_
