#include "workspace/memory_file_system.h"

#include <gtest/gtest.h>

#include "workspace/file_helpers.h"

namespace bm {
namespace {

using Op = MemoryFileSystem::Op;

TEST(MemoryFileSystemTest, BehavesAsAFileSystem) {
  MemoryFileSystem fs;
  fs.AddFile("/site/in/a.txt", "A");
  std::string bytes, err;

  EXPECT_EQ(fs.Stat("/site//in/./a.txt"), FileSystem::Kind::kFile);
  EXPECT_EQ(fs.Stat("/site/in/"), FileSystem::Kind::kDirectory);
  EXPECT_EQ(fs.Stat("/site/x/../in"), FileSystem::Kind::kDirectory);
  EXPECT_EQ(fs.Stat("/site/missing"), FileSystem::Kind::kMissing);

  EXPECT_FALSE(fs.WriteFile("/nowhere/a.txt", "x", &err));
  EXPECT_EQ(err, "No such file or directory");
  EXPECT_FALSE(fs.ReadFile("/site/in", &bytes, &err));
  EXPECT_EQ(err, "Is a directory");
  EXPECT_FALSE(fs.MakeDir("/a/b")) << "the parent must exist";
  EXPECT_TRUE(fs.MakeDir("/site/out"));
  EXPECT_FALSE(fs.MakeDir("/site/out")) << "it exists already";

  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs.ListDir("/site", &entries, &err));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].name == "in" && entries[0].is_directory);
  EXPECT_TRUE(entries[1].name == "out" && entries[1].is_directory);

  EXPECT_FALSE(fs.RemoveFile("/site/in", &err));
  EXPECT_TRUE(fs.RemoveFile("/site/in/a.txt", &err));
  EXPECT_EQ(fs.Removed(), std::vector<std::string>{"/site/in/a.txt"});
}

TEST(MemoryFileSystemTest, RecordsWritesAndFailsWhereItIsTold) {
  MemoryFileSystem fs;
  fs.AddDir("/out");
  fs.FailOn(Op::kWrite, "/out/b.html", "No space left on device");
  fs.FailOn(Op::kReplace, "/out/c.bkx");
  std::string err;
  EXPECT_TRUE(fs.WriteFile("/out/a.html", "a", &err));
  EXPECT_FALSE(fs.WriteFile("/out/b.html", "b", &err));
  EXPECT_EQ(err, "No space left on device");
  EXPECT_FALSE(fs.ReplaceFile("/out/c.bkx", "c", &err));
  EXPECT_EQ(err, "Input/output error");
  EXPECT_TRUE(fs.ReplaceFile("/out/d.bkx", "d", &err));
  EXPECT_EQ(fs.Written(), (std::vector<std::string>{"/out/a.html", "/out/d.bkx"}));
  EXPECT_EQ(fs.Files(), (std::vector<std::string>{"/out/a.html", "/out/d.bkx"}));

  fs.SetReadOnly("/out/a.html");
  EXPECT_FALSE(fs.WriteFile("/out/a.html", "new", &err));
  EXPECT_EQ(err, "Permission denied");
  EXPECT_EQ(fs.Contents("/out/a.html"), "a");
  unsigned attributes = 0;
  ASSERT_TRUE(fs.Attributes("/out/a.html", &attributes));
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
}

// The calls a page is written with: a new file only where nothing is, a
// rename that replaces, and a look that reads a file of the expected size.
TEST(MemoryFileSystemTest, CreateRenameAndInspect) {
  MemoryFileSystem fs;
  fs.AddFile("/out/page.html", "old");
  fs.AddDir("/out/sub");
  std::string err;
  const std::string_view pieces[] = {"ne", "w"};
  EXPECT_FALSE(fs.CreateFile("/out/page.html", pieces, std::nullopt, &err));
  EXPECT_EQ(err, "File exists");
  ASSERT_TRUE(fs.CreateFile("/out/.tmp", pieces, 0444u, &err)) << err;

  const std::span<const std::string_view> same(pieces), other(pieces, 1);
  FileSystem::Entry entry = fs.Inspect("/out/.tmp", &same);
  EXPECT_TRUE(entry.same);
  entry = fs.Inspect("/out/.tmp", &other);
  EXPECT_FALSE(entry.same);
  EXPECT_EQ(entry.size, 3u);
  EXPECT_FALSE(entry.writable) << "created with mode 0444";
  EXPECT_EQ(fs.Inspect("/out/none").kind, FileSystem::Kind::kMissing);
  EXPECT_EQ(fs.Inspect("/out/sub").kind, FileSystem::Kind::kDirectory);

  EXPECT_FALSE(fs.Rename("/out/.tmp", "/out/sub", &err));
  EXPECT_EQ(err, "Is a directory");
  fs.FailOnMatch(MemoryFileSystem::Op::kRename, "/out/*.html", "Disk quota exceeded");
  EXPECT_FALSE(fs.Rename("/out/.tmp", "/out/page.html", &err));
  EXPECT_EQ(err, "Disk quota exceeded");
  fs.ClearFaults();
  ASSERT_TRUE(fs.Rename("/out/.tmp", "/out/page.html", &err)) << err;
  EXPECT_EQ(fs.Files(), std::vector<std::string>{"/out/page.html"});
  EXPECT_EQ(fs.Contents("/out/page.html"), "new");
}

// The helpers find names in any letter case on it, as on the disk.
TEST(MemoryFileSystemTest, CarriesTheHelpersCaseBlindLookUp) {
  MemoryFileSystem fs;
  fs.AddFile("/app/ArticleTemplates/Plain.html", "p");
  fs.AddFile("/app/ArticleTemplates/.hidden.html", "h");
  EXPECT_EQ(ResolvePath(fs, "/app/articletemplates/plain.HTML"),
            "/app/ArticleTemplates/Plain.html");
  EXPECT_EQ(ReadTextFile(fs, "/APP/ARTICLETEMPLATES/plain.html"), "p");
  EXPECT_TRUE(FileExists(fs, "/app/articletemplates/PLAIN.html"));
  EXPECT_FALSE(FileExists(fs, "/app/articletemplates/.hidden.html"));
}

}  // namespace
}  // namespace bm
