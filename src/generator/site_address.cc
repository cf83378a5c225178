/*
 * Turns the home page URL into the absolute addresses that the feed and the sitemap use.
 * IsAbsoluteHttpUrl is the gate. SiteFolderUrl and SiteAddressOf call it before FolderOfAbsolute,
 * which counts on a scheme and a host being there. HomePageAddress and FeedUrl reach it through
 * SiteAddressOf. Every URL is taken apart the same way: spaces trimmed, the scheme's length found,
 * and the authority cut where the path starts. What a link cannot hold as it is gets
 * percent-encoded: bytes beyond ASCII in folder and home addresses, and every byte outside a path
 * segment's plain set in a page name.
 */
#include "generator/site_address.h"

#include "workspace/text.h"

namespace bm {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Uppercase hex, high nibble first: byte 0xC3 gives "%C3", and a space (0x20) gives "%20".
void AppendEscaped(std::string* out, unsigned char byte) {
  out->push_back('%');
  out->push_back(kHex[byte >> 4]);
  out->push_back(kHex[byte & 0xF]);
}

std::string_view TrimmedUrl(std::string_view url) { return TrimSpaces(url); }

// The length of "http://" or "https://" at the start of `url`, or 0.
std::size_t SchemeLength(std::string_view url) {
  // The comparison ignores letter case, so an uppercase scheme passes too. The size check keeps a
  // URL shorter than the scheme from matching.
  for (std::string_view scheme : {"http://", "https://"})
    if (url.size() >= scheme.size() && EqualsIgnoreCase(url.substr(0, scheme.size()), scheme))
      return scheme.size();
  return 0;
}

// The user name, host and port of an address whose scheme is `scheme_length` long.
std::string_view Authority(std::string_view url, std::size_t scheme_length) {
  const std::string_view rest = url.substr(scheme_length);
  // The authority ends at the first "/", "?" or "#". With none of them, npos keeps the whole rest.
  return rest.substr(0, rest.find_first_of("/?#"));
}

std::string_view HostOf(std::string_view authority) {
  // The last "@" ends the user information, so a "@" inside a user name or password does not leave
  // part of it in the host.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  // A bracketed host keeps its brackets and ends at "]", so the colons inside it are not read as a
  // port. An unclosed bracket keeps the whole authority.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

// `address` with bytes beyond ASCII percent-encoded.
std::string EncodedAddress(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
      AppendEscaped(&out, byte);
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

bool IsAbsoluteHttpUrl(std::string_view home_page_url) {
  const std::string_view url = TrimmedUrl(home_page_url);
  const std::size_t scheme = SchemeLength(url);
  // Bytes that are not valid UTF-8 fail here, so a lone Windows-1252 byte in the URL rejects it.
  if (scheme == 0 || !IsValidUtf8(url)) return false;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes up to 0x20 are the space, the tab and the other control characters, and 0x7F is DEL.
    if (byte <= 0x20 || byte == 0x7F ||
        std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos)
      return false;
  }
  // An empty host fails: a URL with three slashes after the colon, a port alone, or a user name
  // with no host after it.
  return !HostOf(Authority(url, scheme)).empty();
}

namespace {

// SiteFolderUrl of an address known to be absolute http(s).
std::string FolderOfAbsolute(std::string_view home_page_url) {
  std::string_view url = TrimmedUrl(home_page_url);
  url = url.substr(0, url.find('#'));
  url = url.substr(0, url.find('?'));
  // The path starts right after the scheme and the authority.
  const std::size_t path = SchemeLength(url) + Authority(url, SchemeLength(url)).size();
  const std::size_t last_slash = url.rfind('/');
  std::string folder;
  // The scheme's own "//" always gives rfind a match, so a slash before the path means the path
  // holds no "/" at all.
  if (last_slash < path) {
    folder = std::string(url) + "/";  // no path at all
  } else {
    const std::string_view last_name = url.substr(last_slash + 1);
    // A path "/blog/index.htm" has a last name holding ".", so the folder keeps "/blog/". A path
    // "/~me" gets a "/" appended. A path "/blog/" has an empty last name and stays as it is.
    folder = last_name.find('.') != std::string_view::npos
                 ? std::string(url.substr(0, last_slash + 1))
                 : std::string(url) + (last_name.empty() ? "" : "/");
  }
  return EncodedAddress(folder);
}

}  // namespace

std::string SiteFolderUrl(std::string_view home_page_url) {
  if (!IsAbsoluteHttpUrl(home_page_url)) return {};
  return FolderOfAbsolute(home_page_url);
}

// site_folder is taken as given, already encoded and ending in "/". Only page_name is escaped.
std::string PageUrl(std::string_view site_folder, std::string_view page_name) {
  std::string url(site_folder);
  for (char c : page_name) {
    // What a path segment holds as it is (RFC 3986): unreserved characters,
    // sub-delimiters, ":" and "@".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
    // "%" is not in the plain set, so a name holding "%e" becomes "%25e" and never reads as an
    // escape.
    if (plain)
      url.push_back(c);
    else
      AppendEscaped(&url, static_cast<unsigned char>(c));
  }
  return url;
}

std::string HomePageAddress(std::string_view home_page_url) {
  std::optional<SiteAddress> site = SiteAddressOf(home_page_url);
  return site ? std::move(site->home) : std::string();
}

std::optional<std::string> FeedUrl(std::string_view home_page_url) {
  std::optional<SiteAddress> site = SiteAddressOf(home_page_url);
  if (!site) return std::nullopt;
  return std::move(site->feed);
}

std::optional<SiteAddress> SiteAddressOf(std::string_view home_page_url) {
  if (!IsAbsoluteHttpUrl(home_page_url)) return std::nullopt;
  SiteAddress address;
  address.folder = FolderOfAbsolute(home_page_url);
  // Unlike the folder, the home address keeps its query and fragment. It is only trimmed and
  // encoded.
  address.home = EncodedAddress(TrimmedUrl(home_page_url));
  address.feed = PageUrl(address.folder, kFeedFileName);
  // UrlHost trims for itself, so the untrimmed URL is passed.
  address.host = UrlHost(home_page_url);
  return address;
}

std::string UrlHost(std::string_view url) {
  url = TrimmedUrl(url);
  const std::size_t scheme = SchemeLength(url);
  // Only the scheme is checked here; none of IsAbsoluteHttpUrl's other checks are made.
  if (scheme == 0) return {};
  return std::string(HostOf(Authority(url, scheme)));
}

}  // namespace bm
