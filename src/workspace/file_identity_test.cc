// What tells one version of a file from another, and the hold a run takes
// on its output folder: on the disk and in memory alike.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/temp_dir.h"
#include "workspace/file_system.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using namespace std::chrono_literals;

TEST(FileIdentityTest, TheDiskNamesAFileByInodeAndItsVersionByTime) {
  testing::TempDir dir;
  FileSystem& fs = RealFileSystem();
  const std::string a = dir.path() + "/a.txt", b = dir.path() + "/b.txt";
  std::ofstream(a) << "one";
  const FileInfo first = fs.Stat(a);
  EXPECT_NE(first.inode, 0u);
  EXPECT_GT(first.mtimeNs, 1'000'000'000'000'000'000);  // after 2001
  ASSERT_TRUE(fs.Rename(a, b, nullptr));
  const FileInfo moved = fs.Stat(b);
  EXPECT_EQ(moved.inode, first.inode);
  EXPECT_EQ(moved.device, first.device);
  EXPECT_EQ(moved.mtimeNs, first.mtimeNs);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  EXPECT_EQ(fs.Stat(b).mtimeNs, 1'700'000'000'123'456'789);
}

TEST(FileIdentityTest, InMemoryANewFileIsANewInodeAndATouchANewTime) {
  MemoryFileSystem fs;
  fs.AddFile("/in/a.txt", "one");
  const FileInfo first = fs.Stat("/in/a.txt");
  ASSERT_TRUE(fs.Rename("/in/a.txt", "/in/b.txt", nullptr));
  const FileInfo moved = fs.Stat("/in/b.txt");
  EXPECT_EQ(moved.inode, first.inode);
  EXPECT_EQ(moved.mtimeNs, first.mtimeNs);
  fs.Touch("/in/b.txt");
  EXPECT_EQ(fs.Stat("/in/b.txt").inode, first.inode);
  EXPECT_GT(fs.Stat("/in/b.txt").mtimeNs, first.mtimeNs);
  fs.AddFile("/in/b.txt", "one");
  EXPECT_NE(fs.Stat("/in/b.txt").inode, first.inode);
}

// A second holder waits for the first to let go.
void ExpectLockExcludes(FileSystem& fs, const std::string& folder) {
  auto held = fs.LockFolder(folder, nullptr);
  ASSERT_TRUE(held);
  std::atomic<bool> second_held = false;
  std::thread other([&] {
    auto lock = fs.LockFolder(folder, nullptr);
    second_held = lock != nullptr;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(second_held);
  held.reset();
  other.join();
  EXPECT_TRUE(second_held);
}

TEST(FolderLockTest, OneHolderAtATime) {
  testing::TempDir dir;
  ExpectLockExcludes(RealFileSystem(), dir.path());
  MemoryFileSystem memory;
  memory.AddDir("/out");
  ExpectLockExcludes(memory, "/out");
}

TEST(FolderLockTest, AFolderThatIsNotThereCannotBeHeld) {
  testing::TempDir dir;
  MemoryFileSystem memory;
  for (FileSystem* fs : {static_cast<FileSystem*>(&RealFileSystem()),
                         static_cast<FileSystem*>(&memory)}) {
    FileError error;
    EXPECT_FALSE(fs->LockFolder(dir.path() + "/missing", &error));
    EXPECT_EQ(error.kind, FileErrorKind::kNotFound);
  }
}

}  // namespace
}  // namespace bm
