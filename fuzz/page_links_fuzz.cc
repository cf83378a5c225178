// The links of any page, and any address as a name in the output folder:
// nothing crashes, and a name is always one the folder can hold: no "."
// or ".." in it, no empty name, no NUL, never above the folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "generator/asset_files.h"
#include "generator/page_links.h"

namespace {

void CheckName(std::string_view address, std::string_view site_path) {
  const std::optional<std::string> name = bm::LocalLinkName(address, site_path);
  if (!name || name->empty()) return;
  FUZZ_CHECK(name->find('\0') == std::string::npos);
  FUZZ_CHECK(!name->starts_with('/') && !name->ends_with('/'));
  FUZZ_CHECK(name->find("//") == std::string::npos);
  for (std::size_t start = 0; start <= name->size();) {
    const std::size_t slash = std::min(name->find('/', start), name->size());
    const std::string_view part = std::string_view(*name).substr(start, slash - start);
    FUZZ_CHECK(part != "." && part != "..");
    start = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the site's path; all of it is a page.
  const std::string_view site_path = input.substr(0, input.find('\n'));
  CheckName(input, site_path);
  if (bm::MayHoldLinks(input))
    for (const std::string& address : bm::LinkAddresses(input)) CheckName(address, site_path);
  return 0;
}
