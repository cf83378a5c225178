// The work of resolving a path grows with the path's length, not with its
// square. Measured in bytes allocated and in file system calls, which do not
// depend on the machine's speed.
#include <gtest/gtest.h>

#include <string>

#include "tests/allocation_counter.h"
#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"
#include "workspace/file_system.h"

namespace bm {
namespace {

using testing::AllocationCounter;
using testing::TempDir;

// The real file system reached without the "." pieces of a path, so a path
// far longer than the system takes still leads somewhere; counts the calls.
class DotsDropped : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  Kind Stat(const std::string& path) override {
    ++calls;
    return target_.Stat(Short(path));
  }
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries,
               std::string* err) override {
    ++calls;
    return target_.ListDir(Short(dir), entries, err);
  }
  int calls = 0;

 private:
  static std::string Short(const std::string& path) {
    std::string shorter;
    shorter.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '.' && i > 0 && path[i - 1] == '/' &&
          (i + 1 == path.size() || path[i + 1] == '/')) {
        ++i;  // "." and the "/" after it
        continue;
      }
      shorter.push_back(path[i]);
    }
    return shorter;
  }
};

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ResolvePathCostTest, ManyDotPiecesCostTheirLength) {
  TempDir dir;
  dir.MakeDir("Input");
  DotsDropped fs(RealFileSystem());
  ScopedFileSystem scope(fs);
  // The last name is spelt otherwise on disk, so every piece is walked.
  for (int pieces : {1000, 8000, 32000}) {
    const std::string dots = Repeat("/.", pieces);
    const std::string path = dir.path() + dots + "/input";
    fs.calls = 0;
    std::string resolved;
    std::size_t bytes = 0;
    {
      AllocationCounter counter;
      resolved = ResolvePath(path);
      bytes = counter.bytes();
    }
    EXPECT_EQ(resolved, dir.path() + dots + "/Input") << pieces;
    // The path, the answer and the calls' own copies: a few times the
    // length. Copying the path so far at every piece would take thousands.
    EXPECT_LT(bytes, 12 * path.size()) << pieces << " pieces";
    // The whole path, then each name of the temporary folder, then the last
    // one and its folder's listing: no call for a ".".
    EXPECT_LE(fs.calls, 16) << pieces;
  }
}

}  // namespace
}  // namespace bm
