// The names of ReplaceFile's temporary files: a run clears away exactly
// those, and never a file of the user's named like one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "workspace/memory_file_system.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

using enum ReplacePolicy;

bool Replace(FileSystem& fs, const std::string& path, std::string_view bytes,
             ReplacePolicy policy, FileWrite* done, FileError* err) {
  return ReplaceFile(fs, path, std::span(&bytes, 1), policy, done, err);
}

TEST(TemporaryFileNameTest, OnlyTheFormReplaceFileMakesIsTemporary) {
  MemoryFileSystem fs;
  fs.AddFile("/out/page.html", "0");
  for (int i = 1; i <= 16; ++i) {
    FileWrite done{};
    ASSERT_TRUE(Replace(fs, "/out/page.html", std::to_string(i), kSitePage, &done, nullptr));
    ASSERT_EQ(done, FileWrite::kReplaced);
  }
  std::set<std::string> made;
  for (const std::string& path : fs.Written())
    if (path != "/out/page.html") made.insert(FileNameOf(path));
  EXPECT_EQ(made.size(), 16u) << "each replace draws a name of its own";
  for (const std::string& name : made) EXPECT_TRUE(IsTemporaryFileName(name)) << name;

  const struct {
    std::string_view name;
    bool temporary;
  } cases[] = {
      {".brindlemark-0.tmp", true},
      {".brindlemark-77.tmp", true},
      {".brindlemark-18446744073709551615.tmp", true},  // the largest number
      // a user's own files
      {".brindlemark-notes.tmp", false},
      {".brindlemark-.tmp", false},
      {".brindlemark-2024-draft.tmp", false},
      // numbers the maker never writes
      {".brindlemark-077.tmp", false},
      {".brindlemark-00.tmp", false},
      {".brindlemark-18446744073709551616.tmp", false},  // one past 64 bits
      {".brindlemark-123456789012345678901.tmp", false},
      {".brindlemark--77.tmp", false},
      {".brindlemark-+77.tmp", false},
      {".brindlemark- 77.tmp", false},
      {".brindlemark-77 .tmp", false},
      {".brindlemark-7e7.tmp", false},
      {".brindlemark-0x4d.tmp", false},
      {".brindlemark-77a.tmp", false},
      {".brindlemark-\xD9\xA3.tmp", false},  // an Arabic-Indic digit
      // the prefix or the suffix off by a little
      {".brindlemark-77.tmp.tmp", false},
      {".brindlemark-77.TMP", false},
      {".Brindlemark-77.tmp", false},
      {"brindlemark-77.tmp", false},
      {".brindlemark77.tmp", false},
      {"x.brindlemark-77.tmp", false},
      {".brindlemark-77.tmp~", false},
      {".brindlemark-77.txt", false},
      {".brindlemark-77", false},
      {".brindlemark-", false},
      {".tmp", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

}  // namespace
}  // namespace bm
