#include "workspace/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using testing::TempDir;

bool Write(FileSystem& fs, const std::string& path, std::string_view bytes, OutputWrite* done,
           std::string* err) {
  return WriteOutputFile(fs, path, std::span(&bytes, 1), done, err);
}

// The names in `folder` that are temporary files of WriteOutputFile.
std::set<std::string> TempFiles(const std::string& folder) {
  std::set<std::string> temps;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (IsOutputTempName(entry.path().filename().string()))
      temps.insert(entry.path().filename().string());
  return temps;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// An hour ago, so a rewrite within this second still shows.
void AgeFile(const std::string& path) {
  const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class OutputFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  FileSystem& fs_ = RealFileSystem();
  OutputWrite done_{};
  std::string err_;
};

TEST_F(OutputFileTest, SameBytesAreNotWrittenAgain) {
  dir_.Write("page.html", "<p>same</p>\r\n");
  AgeFile(dir_ / "page.html");
  const struct stat before = StatOf(dir_ / "page.html");

  // Two pieces that together are the file's bytes.
  const std::string_view pieces[] = {"<p>same", "</p>\r\n"};
  ASSERT_TRUE(WriteOutputFile(fs_, dir_ / "page.html", pieces, &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kUnchanged);
  const struct stat after = StatOf(dir_ / "page.html");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A file larger than one read, compared a part at a time.
  const std::string big(200 * 1024, 'b');
  const std::string_view big_pieces[] = {std::string_view(big).substr(0, 70000),
                                         std::string_view(big).substr(70000), "end"};
  dir_.Write("big.html", big + "end");
  ASSERT_TRUE(WriteOutputFile(fs_, dir_ / "big.html", big_pieces, &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kUnchanged);
  dir_.Write("big.html", big + "END");
  ASSERT_TRUE(WriteOutputFile(fs_, dir_ / "big.html", big_pieces, &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kReplaced);
  EXPECT_EQ(dir_.Read("big.html"), big + "end");

  // A file that holds the bytes and more, or only their start, is a change.
  for (const char* old : {"<p>same</p>\r\n!", "<p>same</p>"}) {
    dir_.Write("prefix.html", old);
    ASSERT_TRUE(Write(fs_, dir_ / "prefix.html", "<p>same</p>\r\n", &done_, &err_)) << err_;
    EXPECT_EQ(done_, OutputWrite::kReplaced) << old;
    EXPECT_EQ(dir_.Read("prefix.html"), "<p>same</p>\r\n");
  }

  // The same size with other bytes is a change.
  ASSERT_TRUE(Write(fs_, dir_ / "page.html", "<p>SAME</p>\r\n", &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kReplaced);
  EXPECT_EQ(dir_.Read("page.html"), "<p>SAME</p>\r\n");
  EXPECT_NE(StatOf(dir_ / "page.html").st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(OutputFileTest, NewFilesAreWrittenAndChangedOnesReplacedWithTheirPermissions) {
  ASSERT_TRUE(Write(fs_, dir_ / "new.html", "new", &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kCreated);
  EXPECT_EQ(dir_.Read("new.html"), "new");

  dir_.Write("old.html", "old bytes");
  ASSERT_EQ(::chmod((dir_ / "old.html").c_str(), 0640), 0);
  const ino_t old_inode = StatOf(dir_ / "old.html").st_ino;
  ASSERT_TRUE(Write(fs_, dir_ / "old.html", "new", &done_, &err_)) << err_;
  EXPECT_EQ(done_, OutputWrite::kReplaced);
  EXPECT_EQ(dir_.Read("old.html"), "new");
  const struct stat replaced = StatOf(dir_ / "old.html");
  EXPECT_NE(replaced.st_ino, old_inode) << "a new file was renamed over the old one";
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
}

TEST_F(OutputFileTest, ALinkIsReplacedNeverWrittenThrough) {
  dir_.Write("outside/secret.txt", "keep me");
  std::filesystem::create_directory(dir_ / "out");
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", dir_ / "out/page.html");
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "out/dangling.html");
  // A link to a file holding exactly the bytes is still replaced.
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", dir_ / "out/same.html");

  for (const char* name : {"page.html", "dangling.html", "same.html"}) {
    const std::string bytes = std::string(name) == "same.html" ? "keep me" : "page";
    const std::string path = dir_ / ("out/" + std::string(name));
    ASSERT_TRUE(Write(fs_, path, bytes, &done_, &err_)) << name << ": " << err_;
    EXPECT_EQ(done_, OutputWrite::kReplacedLink) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(path)))
        << name;
    EXPECT_EQ(dir_.Read("out/" + std::string(name)), bytes);
  }
  EXPECT_EQ(dir_.Read("outside/secret.txt"), "keep me");
  EXPECT_FALSE(dir_.Exists("nowhere"));
  EXPECT_EQ(TempFiles(dir_ / "out"), std::set<std::string>{});
}

TEST_F(OutputFileTest, RefusalsLeaveEverythingAsItWas) {
  dir_.MakeDir("folder.html");
  EXPECT_FALSE(Write(fs_, dir_ / "folder.html", "x", &done_, &err_));
  EXPECT_EQ(err_, "Is a directory");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder.html"));

  EXPECT_FALSE(Write(fs_, dir_ / "no/such/folder.html", "x", &done_, &err_));
  EXPECT_EQ(err_, "No such file or directory");

  if (::geteuid() != 0) {  // root may write anything
    dir_.Write("locked.html", "locked");
    ASSERT_EQ(::chmod((dir_ / "locked.html").c_str(), 0444), 0);
    EXPECT_FALSE(Write(fs_, dir_ / "locked.html", "x", &done_, &err_));
    EXPECT_EQ(err_, "Permission denied");
    EXPECT_EQ(dir_.Read("locked.html"), "locked");
  }
  EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
}

// The system refuses to let the file grow past a limit: the write of the
// temporary file fails midway, as on a full disk.
TEST_F(OutputFileTest, AWriteThatFailsMidwayLeavesTheOldPageAndNoTemporaryFile) {
  dir_.Write("page.html", "old page");
  dir_.Write("fresh.html.keep", "");
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string big(64 * 1024, 'x');
  const bool replaced = Write(fs_, dir_ / "page.html", big, &done_, &err_);
  const std::string replace_error = err_;
  const bool created = Write(fs_, dir_ / "fresh.html", big, &done_, &err_);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(replace_error, "File too large");
  EXPECT_EQ(dir_.Read("page.html"), "old page");
  EXPECT_FALSE(created);
  EXPECT_FALSE(dir_.Exists("fresh.html")) << "a page that was not there stays absent";
  EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
}

TEST(OutputFileMemoryTest, FailuresOnTheWayLeaveTheOldFileAndNoTemporaryFile) {
  using Op = MemoryFileSystem::Op;
  const struct {
    const char* what;
    Op op;
    const char* pattern;
  } cases[] = {
      {"the temporary file cannot be written", Op::kWrite, "/out/.brindlemark-*.tmp"},
      {"the rename fails", Op::kRename, "/out/page.html"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("/out/page.html", "old");
    fs.FailOnMatch(c.op, c.pattern, "No space left on device");
    OutputWrite done{};
    std::string err;
    EXPECT_FALSE(Write(fs, "/out/page.html", "new", &done, &err)) << c.what;
    EXPECT_EQ(err, "No space left on device") << c.what;
    EXPECT_EQ(fs.Files(), std::vector<std::string>{"/out/page.html"}) << c.what;
    EXPECT_EQ(fs.Contents("/out/page.html"), "old") << c.what;
  }
}

}  // namespace
}  // namespace bm
