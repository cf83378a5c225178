// The preview server's request rules, held to what they promise: a path it
// serves names only plain names under the folder, whatever the escapes; a
// Host it accepts is a loopback name with the port; the reload script goes
// into a page once, before its last </body> or at the end, and nothing else
// changes; escaped text holds no mark-up; a name put into a refresh event
// as JSON is one string on one line, and reads back as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "live_preview/page_update.h"
#include "live_preview/serving_rules.h"

namespace {

using bm::fuzz::FuzzInput;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = Lower(c);
  return lowered;
}

void CheckPath(std::string_view raw) {
  const bm::RequestPath path = bm::ParseRequestPath(raw);
  if (path.verdict != bm::PathVerdict::kServe) {
    FUZZ_CHECK(path.segments.empty());
    return;
  }
  FUZZ_CHECK(!raw.empty() && raw.front() == '/');
  std::string escaped;  // the names again, every byte escaped
  for (const std::string& name : path.segments) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.front() != '.');  // neither "." nor ".." nor hidden
    FUZZ_CHECK(name.find('/') == std::string::npos);
    FUZZ_CHECK(name.find('\\') == std::string::npos);
    FUZZ_CHECK(name.find('\0') == std::string::npos);
    escaped += '/';
    for (const char c : name) {
      static constexpr char kHex[] = "0123456789abcdef";
      escaped += '%';
      escaped += kHex[static_cast<unsigned char>(c) >> 4];
      escaped += kHex[static_cast<unsigned char>(c) & 15];
    }
  }
  if (path.folder) escaped += '/';
  if (escaped.empty()) escaped = "/";
  const bm::RequestPath again = bm::ParseRequestPath(escaped);
  FUZZ_CHECK(again.verdict == bm::PathVerdict::kServe);
  FUZZ_CHECK(again.segments == path.segments);
  FUZZ_CHECK(again.folder == path.folder);
}

void CheckHost(std::string_view host, int port) {
  if (!bm::IsLoopbackHost(host, port)) return;
  const std::string lowered = Lowered(host);
  const std::string suffix = ":" + std::to_string(port);
  std::string_view name = lowered;
  if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
  else FUZZ_CHECK(port == 80);
  FUZZ_CHECK(name == "127.0.0.1" || name == "localhost" || name == "[::1]");
}

// True when a body end tag ("</body", then ">", a space or the end) starts
// at `at` in `lowered`.
bool BodyEndAt(const std::string& lowered, std::size_t at) {
  if (lowered.compare(at, 6, "</body") != 0) return false;
  return at + 6 == lowered.size() ||
         std::string_view(">\t\n\f\r ").find(lowered[at + 6]) != std::string_view::npos;
}

void CheckInsert(std::string_view page, std::string_view insert) {
  const std::string result = bm::InsertBeforeBodyEnd(page, insert);
  FUZZ_CHECK(result.size() == page.size() + insert.size());
  // The place it belongs: before the last body end tag, else the end.
  const std::string lowered = Lowered(page);
  std::size_t at = page.size();
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (BodyEndAt(lowered, i)) at = i;
  FUZZ_CHECK(result.compare(0, at, page, 0, at) == 0);
  FUZZ_CHECK(result.compare(at, insert.size(), insert) == 0);
  FUZZ_CHECK(result.compare(at + insert.size(), std::string::npos, page, at) == 0);
}

void CheckEscape(std::string_view text) {
  const std::string escaped = bm::EscapeHtml(text);
  FUZZ_CHECK(escaped.find_first_of("<>\"'") == std::string::npos);
  std::size_t plain = 0;  // every byte but the escaped ones stays
  for (const char c : text) plain += std::string_view("&<>\"'").find(c) == std::string_view::npos;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '&') {
      const std::size_t end = escaped.find(';', i);
      FUZZ_CHECK(end != std::string::npos);
      i = end;
      continue;
    }
    ++kept;
  }
  FUZZ_CHECK(kept == plain);
}

void CheckJson(std::string_view text) {
  const std::string json = bm::JsonString(text);
  FUZZ_CHECK(json.size() >= 2 && json.front() == '"' && json.back() == '"');
  std::string read;  // the string read back as JSON would read it
  bool ascii = true;
  for (const char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != '"');  // on one line, and one string
    if (c != '\\') {
      read.push_back(static_cast<char>(c));
      continue;
    }
    FUZZ_CHECK(i + 2 < json.size());
    const char escape = json[++i];
    if (escape == 'u') {
      FUZZ_CHECK(i + 5 < json.size());
      const int code = std::stoi(json.substr(i + 1, 4), nullptr, 16);
      i += 4;
      if (code == 0xFFFD) {
        FUZZ_CHECK(!ascii);
        continue;
      }
      FUZZ_CHECK(code < 0x80);
      read.push_back(static_cast<char>(code));
      continue;
    }
    const std::string_view kEscapes = "\"\\nrt";
    const std::string_view kMeanings = "\"\\\n\r\t";
    const std::size_t which = kEscapes.find(escape);
    FUZZ_CHECK(which != std::string_view::npos);
    read.push_back(kMeanings[which]);
  }
  if (ascii) FUZZ_CHECK(read == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const int port = in.Bool() ? 80 : 1024 + in.Byte() * 200;
  const std::string path = in.Text();
  const std::string host = in.Text();
  const std::string page = in.Text();
  const std::string insert = in.Text();
  CheckPath(path);
  CheckHost(host, port);
  CheckInsert(page, insert);
  CheckEscape(page);
  CheckJson(path);
  (void)bm::ContentTypeFor(path, host);
  return 0;
}
