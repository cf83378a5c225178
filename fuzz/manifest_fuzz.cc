// The manifest of what a publish put on a server, from any bytes: nothing
// crashes, every manifest read holds only names inside the site's folder,
// in order and each once, and reads back the same once written again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "publish/manifest.h"
#include "workspace/path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<bm::Manifest> manifest = bm::ParseManifest(bytes);
  if (!manifest) return 0;
  for (std::size_t i = 0; i < manifest->files.size(); ++i) {
    FUZZ_CHECK(bm::IsPlainRelativePath(manifest->files[i].name));
    if (i > 0) FUZZ_CHECK(manifest->files[i - 1].name < manifest->files[i].name);
  }
  const std::optional<bm::Manifest> again = bm::ParseManifest(bm::SerializeManifest(*manifest));
  FUZZ_CHECK(again && *again == *manifest);
  return 0;
}
