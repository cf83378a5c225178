// The build record's reader on any bytes: it either finds no record or one
// that writes back to exactly the bytes it was read from. The same bytes as
// a list of begun pages give only paths inside the output folder, the
// run's to remove.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "generator/build_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : ParseBegunPages(bytes)) {
    FUZZ_CHECK(name.find('\0') == std::string::npos);
    // Every name on the way is a name: none empty (no leading, trailing or
    // doubled "/"), none "." or "..".
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = name.find('/', start);
      const std::string part = name.substr(start, slash - start);
      FUZZ_CHECK(!part.empty() && part != "." && part != "..");
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    FUZZ_CHECK(bytes.find(name) != std::string_view::npos);
  }
  const auto record = ParseBuildRecord(bytes);
  if (!record) return 0;
  FUZZ_CHECK(SerializeBuildRecord(*record) == bytes);
  return 0;
}
