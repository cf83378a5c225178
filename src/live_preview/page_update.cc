/*
 * Decides how open pages follow a rebuild and writes that decision as event data. PageUpdateFor
 * reloads when a page changed or when a copied file is neither a stylesheet nor a picture. It
 * refreshes in place when every copied file is one of those two, and does nothing otherwise.
 * RefreshEventData writes the collected paths as JSON, each through JsonString.
 */
#include "live_preview/page_update.h"

#include <array>
#include <cstddef>

namespace bm {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension of the last name of `path`, in lower case; empty when it
// has none.
std::string ExtensionOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // A name whose only dot comes first, such as ".htaccess", has no extension; "img/Photo.JPG"
  // gives "jpg".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension;
  for (const char c : base.substr(dot + 1)) extension.push_back(Lower(c));
  return extension;
}

bool IsPicture(std::string_view extension) {
  static constexpr std::array<std::string_view, 8> kPictures = {
      "png", "jpg", "jpeg", "gif", "svg", "webp", "avif", "ico"};
  for (const std::string_view picture : kPictures)
    if (extension == picture) return true;
  return false;
}

// The length of the UTF-8 sequence at the start of `text`, or 0 when none
// starts there (a stray byte, an overlong form, a surrogate, a cut end).
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length;
  // The narrower second-byte bounds reject overlong E0 and F0 forms, surrogates after ED, and code
  // points past U+10FFFF after F4.
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not valid.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// Starts with a comma, so it must follow the object's earlier members.
void AppendList(std::string& json, std::string_view key, const std::vector<std::string>& items) {
  json += ",\"";
  json += key;
  json += "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) json += ',';
    json += JsonString(items[i]);
  }
  json += ']';
}

}  // namespace

PageUpdate PageUpdateFor(const RebuildResult& result) {
  PageUpdate update;
  if (result.pagesChanged) {
    update.kind = PageUpdate::Kind::kReload;
    return update;
  }
  if (result.copiedNames.empty()) return update;  // kNone
  // One file that cannot be taken in place makes the whole update a reload with empty lists:
  // {"img/a.png", "js/app.js"} reloads.
  for (const std::string& name : result.copiedNames) {
    const std::string extension = ExtensionOf(name);
    // Paths become site-absolute for the page: "css/site.css" turns into "/css/site.css", and a
    // leading slash is kept as it is.
    std::string path = name.starts_with('/') ? name : "/" + name;
    if (extension == "css") {
      update.styles.push_back(std::move(path));
    } else if (IsPicture(extension)) {
      update.images.push_back(std::move(path));
    } else {
      // A page copied as it is, a script, a font: only a reload shows it.
      return PageUpdate{PageUpdate::Kind::kReload, {}, {}};
    }
  }
  update.kind = PageUpdate::Kind::kRefresh;
  return update;
}

// The versions are quoted as strings: from 5 to 6 with one stylesheet gives
// {"from":"5","to":"6","styles":["/css/site.css"],"images":[]}.
std::string RefreshEventData(const PageUpdate& update, std::uint64_t from, std::uint64_t to) {
  std::string json = "{\"from\":\"" + std::to_string(from) + "\",\"to\":\"" + std::to_string(to) +
                     "\"";
  AppendList(json, "styles", update.styles);
  AppendList(json, "images", update.images);
  json += '}';
  return json;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  json.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(text.substr(i));
      // A byte that starts no valid sequence becomes one U+FFFD escape, and the scan moves on by
      // that single byte, so the output stays valid UTF-8.
      if (length == 0) {
        json += "\\ufffd";
        ++i;
      } else {
        json.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          json += "\\u00";
          json += kHex[c >> 4];
          json += kHex[c & 0xF];
        } else {
          json.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  json += '"';
  return json;
}

}  // namespace bm
