// The MLSD lines an FTP server sends, read by our own code: whatever the
// bytes, a line read names one file or folder of the listed folder (never
// "", ".", "..", nor anything with a "/"), the name is the line's end, and
// an entry written again as a plain line reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "publish/ftp_remote.h"

namespace {

void CheckName(const std::string& name) {
  FUZZ_CHECK(!name.empty());
  FUZZ_CHECK(name != "." && name != "..");
  FUZZ_CHECK(name.find('/') == std::string::npos);
  FUZZ_CHECK(name.find('\0') == std::string::npos);
  FUZZ_CHECK(name.find('\n') == std::string::npos);
}

// The entry as a server would write it.
std::string LineOf(const bm::MlsdEntry& entry) {
  std::string line = entry.kind == bm::MlsdKind::kFile     ? "type=file;"
                     : entry.kind == bm::MlsdKind::kFolder ? "type=dir;"
                                                           : "type=OS.unix=slink;";
  line += "size=" + std::to_string(entry.size) + ";";
  if (entry.time != 0) {
    const std::time_t time = entry.time;
    std::tm parts{};
    FUZZ_CHECK(::gmtime_r(&time, &parts) != nullptr);
    char text[32];
    FUZZ_CHECK(std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900,
                             parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                             parts.tm_sec) == 14);
    line += "modify=" + std::string(text) + ";";
  }
  return line + " " + entry.name;
}

void CheckLine(std::string_view line) {
  const std::optional<bm::MlsdEntry> entry = bm::ParseMlsdLine(line);
  if (!entry) return;
  CheckName(entry->name);
  FUZZ_CHECK(line.ends_with(entry->name));
  FUZZ_CHECK(line.size() > entry->name.size() && line[line.size() - entry->name.size() - 1] == ' ');
  const std::optional<bm::MlsdEntry> again = bm::ParseMlsdLine(LineOf(*entry));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->name == entry->name);
  FUZZ_CHECK(again->kind == entry->kind);
  FUZZ_CHECK(again->size == entry->size);
  FUZZ_CHECK(again->time == entry->time);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckLine(bytes);
  std::size_t lines = 1;
  for (const char c : bytes) lines += c == '\n';
  const std::vector<bm::MlsdEntry> entries = bm::ParseMlsdListing(bytes);
  FUZZ_CHECK(entries.size() <= lines);
  for (const bm::MlsdEntry& entry : entries) CheckName(entry.name);
  return 0;
}
