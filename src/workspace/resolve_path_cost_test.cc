// The work of resolving a path grows with the path's length, not with its
// square. Measured in bytes allocated and in file system calls, which do not
// depend on the machine's speed.
#include <gtest/gtest.h>

#include <string>

#include "tests/allocation_counter.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using testing::AllocationCounter;

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ResolvePathCostTest, ManyDotPiecesCostTheirLength) {
  // The in-memory file system takes "." pieces as the system does, with no
  // limit on a path's length; it counts the calls.
  MemoryFileSystem fs;
  fs.AddDir("/site/Input");
  int calls = 0;
  fs.SetBeforeEach([&calls](MemoryFileSystem::Op, const std::string&) { ++calls; });
  // The last name is spelt otherwise there, so every piece is walked.
  for (int pieces : {1000, 8000, 32000}) {
    const std::string dots = Repeat("/.", pieces);
    const std::string path = "/site" + dots + "/input";
    calls = 0;
    std::string resolved;
    std::size_t bytes = 0;
    {
      AllocationCounter counter;
      resolved = ResolvePath(fs, path);
      bytes = counter.bytes();
    }
    EXPECT_EQ(resolved, "/site" + dots + "/Input") << pieces;
    // The path, the answer and the calls' own copies: a few times the
    // length. Copying the path so far at every piece would take thousands.
    EXPECT_LT(bytes, 12 * path.size()) << pieces << " pieces";
    // The whole path, then "site", then the last name and its folder's
    // listing: no call for a ".".
    EXPECT_LE(calls, 6) << pieces;
  }
}

}  // namespace
}  // namespace bm
