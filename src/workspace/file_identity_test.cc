// What tells one version of a file from another, and the hold a run takes
// on its output folder: on the disk and in memory alike.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/temp_dir.h"
#include "tests/wait_until.h"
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

// Whether a flock of this process waits on the disk: the kernel lists
// each waiting one in /proc/locks, marked "->", with its process.
bool DiskLockWaits() {
  std::ifstream locks("/proc/locks");
  const std::string process = " " + std::to_string(::getpid()) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("-> FLOCK") != std::string::npos && line.find(process) != std::string::npos)
      return true;
  return false;
}

// A second holder waits for the first to let go: it is seen waiting, still
// without the folder, and holds it once the first has let go.
void ExpectLockExcludes(FileSystem& fs, const std::string& folder,
                        const std::function<bool()>& second_waits) {
  auto held = fs.LockFolder(folder, nullptr);
  ASSERT_TRUE(held);
  std::atomic<bool> second_held = false;
  std::thread other([&] {
    auto lock = fs.LockFolder(folder, nullptr);
    second_held = lock != nullptr;
  });
  EXPECT_TRUE(testing::WaitUntil(second_waits, 10s, 1ms)) << "the second holder never waited";
  EXPECT_FALSE(second_held);
  held.reset();
  other.join();
  EXPECT_TRUE(second_held);
}

TEST(FolderLockTest, OneHolderAtATime) {
  testing::TempDir dir;
  ExpectLockExcludes(RealFileSystem(), dir.path(), DiskLockWaits);
  MemoryFileSystem memory;
  memory.AddDir("/out");
  ExpectLockExcludes(memory, "/out", [&] { return memory.FolderWaiters() > 0; });
  EXPECT_TRUE(memory.HeldFolders().empty());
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
