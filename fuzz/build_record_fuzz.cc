// The build record's reader on any bytes: it either finds no record or one
// that writes back to exactly the bytes it was read from. The same bytes as
// a list of begun pages give only plain file names, the run's to remove.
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
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
    FUZZ_CHECK(bytes.find(name) != std::string_view::npos);
  }
  const auto record = ParseBuildRecord(bytes);
  if (!record) return 0;
  FUZZ_CHECK(SerializeBuildRecord(*record) == bytes);
  return 0;
}
