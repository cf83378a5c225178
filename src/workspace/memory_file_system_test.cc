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
