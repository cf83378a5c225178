/*
 * Writes and reads a publish's manifest as text: a version line, one line per file giving its hash
 * in hex, its size, its server time and its escaped name, then an end line with the file count and
 * an XXH3 check over every byte before it. ParseManifest refuses anything the writer would not
 * produce, so a cut-short or altered file yields no manifest. Manifest keeps its files sorted by
 * name, each name once, and Find, Put and Remove rely on that order through lower_bound.
 * ContentHasher wraps a streaming XXH3 state so file bytes can be hashed a part at a time.
 */
#include "publish/manifest.h"

#include <xxhash.h>

#include <algorithm>
#include <charconv>

#include "workspace/path.h"

namespace bm {
namespace {

constexpr std::string_view kVersionLine = "brindlemark published 1\n";

// A name as a line holds it: "%", controls and spaces as "%XX", so any
// byte a name may hold (a line break too) reads back.
void AppendEscaped(std::string* out, std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes up to 0x20 cover the controls and the space. A name therefore never holds a raw space
    // or line break, which keeps the space a field separator and keeps each file on one line; for
    // example ' ' becomes "%20" and '\n' becomes "%0a".
    if (byte <= 0x20 || byte == '%' || byte == 0x7f) {
      *out += '%';
      *out += kHex[byte >> 4];
      *out += kHex[byte & 15];
    } else {
      *out += c;
    }
  }
}

// Only lower-case letters count, matching the kHex digits AppendEscaped writes, so "%0A" is
// refused.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // A '%' needs two digits after it. A trailing "%2" or a "%zz" makes the whole name unreadable
    // instead of passing through.
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
      return false;
    *out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
  }
  return true;
}

// Digits as the writer writes them: decimal, or lower-case hexadecimal.
bool WrittenDigits(std::string_view digits, int base) {
  // Run before from_chars, which would also take upper-case hex. '-' passes only in base 10, for
  // the signed time, and from_chars still rejects it wherever it cannot stand.
  return std::ranges::all_of(digits, [base](char c) {
    return (c >= '0' && c <= '9') || (base == 16 && c >= 'a' && c <= 'f') ||
           (base == 10 && c == '-');
  });
}

template <typename Number>
bool ReadNumber(std::string_view* line, int base, Number* value) {
  // A field ends at the next space and must not be empty; for example "1f 3500 …" read in base 16
  // gives 31 and leaves "3500 …".
  const std::size_t space = line->find(' ');
  if (space == std::string_view::npos || space == 0 ||
      !WrittenDigits(line->substr(0, space), base))
    return false;
  const auto [end, error] = std::from_chars(line->data(), line->data() + space, *value, base);
  // The whole field must be the number, so "12x" or a value too big for Number fails.
  if (error != std::errc() || end != line->data() + space) return false;
  line->remove_prefix(space + 1);
  return true;
}

std::uint64_t Check(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::string Hex(std::uint64_t value) {
  char buffer[17];
  // A 64-bit value is at most 16 lower-case hex digits with no leading zeros, so 16 chars always
  // suffice.
  const auto [end, error] = std::to_chars(buffer, buffer + 16, value, 16);
  (void)error;
  return std::string(buffer, end);
}

}  // namespace

const PublishedFile* Manifest::Find(std::string_view name) const {
  // Relies on files being sorted by name: lower_bound yields the first entry whose name is not
  // below `name`.
  const auto found = std::ranges::lower_bound(files, name, {}, &PublishedFile::name);
  return found != files.end() && found->name == name ? &*found : nullptr;
}

void Manifest::Put(PublishedFile file) {
  // Assigning over a match keeps each name once, and inserting at lower_bound keeps the order; for
  // example "b" lands between "a" and "c".
  const auto found = std::ranges::lower_bound(files, file.name, {}, &PublishedFile::name);
  if (found != files.end() && found->name == file.name)
    *found = std::move(file);
  else
    files.insert(found, std::move(file));
}

void Manifest::Remove(std::string_view name) {
  const auto found = std::ranges::lower_bound(files, name, {}, &PublishedFile::name);
  if (found != files.end() && found->name == name) files.erase(found);
}

std::string SerializeManifest(const Manifest& manifest) {
  std::string out(kVersionLine);
  for (const PublishedFile& file : manifest.files) {
    out += Hex(file.hash) + ' ' + std::to_string(file.size) + ' ' +
           std::to_string(file.remoteTime) + ' ';
    AppendEscaped(&out, file.name);
    out += '\n';
  }
  // The check covers the version line and every file line, the same span ParseManifest recomputes
  // it over; the end line itself lies outside it.
  out += "end " + std::to_string(manifest.files.size()) + ' ' + Hex(Check(out)) + '\n';
  return out;
}

std::optional<Manifest> ParseManifest(std::string_view bytes) {
  if (!bytes.starts_with(kVersionLine)) return std::nullopt;
  // The last line: "end COUNT CHECK".
  if (!bytes.ends_with('\n')) return std::nullopt;
  // Searching from size-2 skips the final newline, so this finds the newline that ends the line
  // before "end".
  const std::size_t last = bytes.rfind('\n', bytes.size() - 2);
  // The end line must start after the whole version line; with no files, last is the version
  // line's own newline.
  if (last == std::string_view::npos || last + 1 < kVersionLine.size()) return std::nullopt;
  std::string_view end_line = bytes.substr(last + 1, bytes.size() - last - 2);
  // body keeps its final newline, so every line the loop below takes ends in one and find never
  // misses.
  const std::string_view body = bytes.substr(0, last + 1);
  if (!end_line.starts_with("end ")) return std::nullopt;
  end_line.remove_prefix(4);
  std::size_t count = 0;
  if (!ReadNumber(&end_line, 10, &count)) return std::nullopt;
  std::uint64_t check = 0;
  if (end_line.empty() || !WrittenDigits(end_line, 16)) return std::nullopt;
  const auto [check_end, check_error] =
      std::from_chars(end_line.data(), end_line.data() + end_line.size(), check, 16);
  // Lines are parsed only once the check matches the body.
  if (check_error != std::errc() || check_end != end_line.data() + end_line.size() ||
      check != Check(body))
    return std::nullopt;

  Manifest manifest;
  std::string_view lines = body.substr(kVersionLine.size());
  while (!lines.empty()) {
    const std::size_t newline = lines.find('\n');
    std::string_view line = lines.substr(0, newline);
    lines.remove_prefix(newline + 1);
    PublishedFile file;
    // Names carry no raw spaces, so what follows the three numbers is the whole escaped name.
    // IsPlainRelativePath then refuses names such as "../x" or "/x".
    if (!ReadNumber(&line, 16, &file.hash) || !ReadNumber(&line, 10, &file.size) ||
        !ReadNumber(&line, 10, &file.remoteTime) || !Unescape(line, &file.name) ||
        !IsPlainRelativePath(file.name))
      return std::nullopt;
    // In order, each name once: anything else was not written here.
    if (!manifest.files.empty() && manifest.files.back().name >= file.name) return std::nullopt;
    manifest.files.push_back(std::move(file));
  }
  // The end line must count every file line; a count of 2 over three lines is refused.
  if (manifest.files.size() != count) return std::nullopt;
  return manifest;
}

// Owns the XXH3 state until the destructor frees it, which is why copying is deleted; reset starts
// a fresh 64-bit hash.
ContentHasher::ContentHasher() : state_(XXH3_createState()) {
  XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_));
}

ContentHasher::~ContentHasher() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

void ContentHasher::Add(std::string_view bytes) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), bytes.data(), bytes.size());
}

// Digesting leaves the state unchanged, so Finish may be called more than once.
std::uint64_t ContentHasher::Finish() const {
  return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

}  // namespace bm
