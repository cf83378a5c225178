#include "workspace/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"
#include "workspace/path.h"

namespace bm {
namespace {

using testing::TempDir;
using Op = MemoryFileSystem::Op;
using enum ReplacePolicy;

bool Replace(FileSystem& fs, const std::string& path, std::string_view bytes,
             ReplacePolicy policy, FileWrite* done, FileError* err) {
  return ReplaceFile(fs, path, std::span(&bytes, 1), policy, done, err);
}

// The names in `folder` that are ReplaceFile's temporary files.
std::set<std::string> TempFiles(const std::string& folder) {
  std::set<std::string> temps;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (IsTemporaryFileName(entry.path().filename().string()))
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

class ReplaceFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  FileSystem& fs_ = RealFileSystem();
  FileWrite done_{};
  FileError err_;
};

TEST_F(ReplaceFileTest, SameBytesAreNotWrittenAgain) {
  dir_.Write("page.html", "<p>same</p>\r\n");
  AgeFile(dir_ / "page.html");
  const struct stat before = StatOf(dir_ / "page.html");

  // Two pieces that together are the file's bytes.
  const std::string_view pieces[] = {"<p>same", "</p>\r\n"};
  ASSERT_TRUE(ReplaceFile(fs_, dir_ / "page.html", pieces, kSitePage, &done_, &err_)) << err_.reason;
  EXPECT_EQ(done_, FileWrite::kUnchanged);
  const struct stat after = StatOf(dir_ / "page.html");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A file larger than one read, compared a part at a time.
  const std::string big(200 * 1024, 'b');
  const std::string_view big_pieces[] = {std::string_view(big).substr(0, 70000),
                                         std::string_view(big).substr(70000), "end"};
  dir_.Write("big.html", big + "end");
  ASSERT_TRUE(ReplaceFile(fs_, dir_ / "big.html", big_pieces, kSitePage, &done_, &err_));
  EXPECT_EQ(done_, FileWrite::kUnchanged);
  dir_.Write("big.html", big + "END");
  ASSERT_TRUE(ReplaceFile(fs_, dir_ / "big.html", big_pieces, kSitePage, &done_, &err_));
  EXPECT_EQ(done_, FileWrite::kReplaced);
  EXPECT_EQ(dir_.Read("big.html"), big + "end");

  // A file that holds the bytes and more, or only their start, is a change.
  for (const char* old : {"<p>same</p>\r\n!", "<p>same</p>"}) {
    dir_.Write("prefix.html", old);
    ASSERT_TRUE(Replace(fs_, dir_ / "prefix.html", "<p>same</p>\r\n", kSitePage, &done_, &err_));
    EXPECT_EQ(done_, FileWrite::kReplaced) << old;
    EXPECT_EQ(dir_.Read("prefix.html"), "<p>same</p>\r\n");
  }

  // The same size with other bytes is a change.
  ASSERT_TRUE(Replace(fs_, dir_ / "page.html", "<p>SAME</p>\r\n", kSitePage, &done_, &err_));
  EXPECT_EQ(done_, FileWrite::kReplaced);
  EXPECT_EQ(dir_.Read("page.html"), "<p>SAME</p>\r\n");
  EXPECT_NE(StatOf(dir_ / "page.html").st_mtim.tv_sec, before.st_mtim.tv_sec);

  // What the user saves is written whatever it held.
  AgeFile(dir_ / "page.html");
  ASSERT_TRUE(Replace(fs_, dir_ / "page.html", "<p>SAME</p>\r\n", kSavedDocument, &done_, &err_));
  EXPECT_EQ(done_, FileWrite::kReplaced);
}

TEST_F(ReplaceFileTest, NewFilesAreWrittenAndChangedOnesReplacedKeepingTheirOwnership) {
  for (ReplacePolicy policy : {kSitePage, kSavedDocument}) {
    std::filesystem::remove(dir_ / "new.html");
    ASSERT_TRUE(Replace(fs_, dir_ / "new.html", "new", policy, &done_, &err_)) << err_.reason;
    EXPECT_EQ(done_, FileWrite::kCreated);
    EXPECT_EQ(dir_.Read("new.html"), "new");

    dir_.Write("old.html", "old bytes");
    ASSERT_EQ(::chmod((dir_ / "old.html").c_str(), 0640), 0);
    // Root can give the file away, and then sees it kept; others keep their own.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((dir_ / "old.html").c_str(), 65534, 65534), 0);
    }
    const struct stat old = StatOf(dir_ / "old.html");
    ASSERT_TRUE(Replace(fs_, dir_ / "old.html", "new", policy, &done_, &err_)) << err_.reason;
    EXPECT_EQ(done_, FileWrite::kReplaced);
    EXPECT_EQ(dir_.Read("old.html"), "new");
    const struct stat replaced = StatOf(dir_ / "old.html");
    EXPECT_NE(replaced.st_ino, old.st_ino) << "a new file was renamed over the old one";
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    EXPECT_EQ(replaced.st_uid, old.st_uid);
    EXPECT_EQ(replaced.st_gid, old.st_gid);
    EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
  }
}

// What a write reports of the file it leaves is what a look at the path
// sees afterwards, however the file came to be there.
TEST_F(ReplaceFileTest, TheFileWrittenIsReportedAsALookSeesIt) {
  MemoryFileSystem memory;
  memory.AddFile("/m/old.html", "old bytes");
  memory.AddFile("/m/same.html", "same");
  dir_.Write("old.html", "old bytes");
  dir_.Write("same.html", "same");
  AgeFile(dir_ / "same.html");
  ::symlink("old.html", (dir_ / "link.html").c_str());
  const struct {
    FileSystem* fs;
    std::string path;
    ReplacePolicy policy;
    bool may_exist;
    FileWrite done;
  } cases[] = {
      {&fs_, dir_ / "new.html", kSitePage, true, FileWrite::kCreated},
      {&fs_, dir_ / "unseen.html", kSitePage, false, FileWrite::kCreated},
      {&fs_, dir_ / "old.html", kSitePage, false, FileWrite::kReplaced},
      {&fs_, dir_ / "same.html", kSitePage, true, FileWrite::kUnchanged},
      {&fs_, dir_ / "link.html", kSavedDocument, true, FileWrite::kReplaced},
      {&fs_, dir_ / "link.html", kSitePage, true, FileWrite::kReplacedLink},
      {&memory, "/m/new.html", kSitePage, true, FileWrite::kCreated},
      {&memory, "/m/old.html", kSavedDocument, true, FileWrite::kReplaced},
      {&memory, "/m/same.html", kSitePage, true, FileWrite::kUnchanged},
  };
  for (const auto& c : cases) {
    const std::string_view piece = "same";
    FileInfo written;
    ASSERT_TRUE(ReplaceFile(*c.fs, c.path, std::span(&piece, 1), c.policy, &done_, &err_,
                            c.may_exist, &written))
        << c.path << ": " << err_.reason;
    EXPECT_EQ(done_, c.done) << c.path;
    // A saved document replaces the file at the link's end.
    const FileInfo seen = c.fs->Stat(c.path, c.policy == kSavedDocument);
    EXPECT_EQ(written.kind, FileKind::kFile) << c.path;
    EXPECT_EQ(written.size, 4u) << c.path;
    EXPECT_EQ(written.mtimeNs, seen.mtimeNs) << c.path;
    EXPECT_EQ(written.inode, seen.inode) << c.path;
  }
}

TEST_F(ReplaceFileTest, APageReplacesALinkNeverWritingThroughIt) {
  dir_.Write("outside/secret.txt", "keep me");
  std::filesystem::create_directory(dir_ / "out");
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", dir_ / "out/page.html");
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "out/dangling.html");
  // A link to a file holding exactly the bytes is still replaced.
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", dir_ / "out/same.html");

  for (const char* name : {"page.html", "dangling.html", "same.html"}) {
    const std::string bytes = std::string(name) == "same.html" ? "keep me" : "page";
    const std::string path = dir_ / ("out/" + std::string(name));
    ASSERT_TRUE(Replace(fs_, path, bytes, kSitePage, &done_, &err_)) << name << ": " << err_.reason;
    EXPECT_EQ(done_, FileWrite::kReplacedLink) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << name;
    EXPECT_EQ(dir_.Read("out/" + std::string(name)), bytes);
  }
  EXPECT_EQ(dir_.Read("outside/secret.txt"), "keep me");
  EXPECT_FALSE(dir_.Exists("nowhere"));
  EXPECT_EQ(TempFiles(dir_ / "out"), std::set<std::string>{});
}

TEST_F(ReplaceFileTest, ASavedDocumentUpdatesTheFileALinkPointsAt) {
  dir_.Write("real/p.bkx", "old");
  dir_.Write("real/q.bkx", "old");
  dir_.MakeDir("Projects");
  std::filesystem::create_symlink(dir_ / "real/p.bkx", dir_ / "Projects/p.bkx");
  // A relative link, to a link.
  std::filesystem::create_symlink("../real/q.bkx", dir_ / "real/r.bkx");
  std::filesystem::create_symlink("../real/r.bkx", dir_ / "Projects/q.bkx");
  for (const char* name : {"p.bkx", "q.bkx"}) {
    ASSERT_TRUE(Replace(fs_, dir_ / ("Projects/" + std::string(name)), "new", kSavedDocument, &done_, &err_))
        << err_.reason;
    EXPECT_EQ(done_, FileWrite::kReplaced);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / ("Projects/" + std::string(name))));
    EXPECT_EQ(dir_.Read("real/" + std::string(name)), "new");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "real/r.bkx"));
}

TEST_F(ReplaceFileTest, RefusalsLeaveEverythingAsItWas) {
  for (ReplacePolicy policy : {kSitePage, kSavedDocument}) {
    dir_.MakeDir("folder.html");
    EXPECT_FALSE(Replace(fs_, dir_ / "folder.html", "x", policy, &done_, &err_));
    EXPECT_EQ(err_, (FileError{FileErrorKind::kOther, dir_ / "folder.html", "Is a directory"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder.html"));

    EXPECT_FALSE(Replace(fs_, dir_ / "no/such/folder.html", "x", policy, &done_, &err_));
    EXPECT_EQ(err_, (FileError{FileErrorKind::kNotFound, dir_ / "no/such/folder.html",
                               "No such file or directory"}));
    EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
  }
}

// Renaming over a file needs only the folder's permission; a file the user
// may not write is refused all the same.
TEST_F(ReplaceFileTest, AFileTheUserMayNotWriteIsRefused) {
  dir_.Write("p.bkx", "old");
  ::chmod((dir_ / "p.bkx").c_str(), 0444);
  ::chmod(dir_.path().c_str(), 0777);
  const auto attempt = [this](ReplacePolicy policy) {
    FileError err;
    FileWrite done;
    return !Replace(fs_, dir_ / "p.bkx", "new", policy, &done, &err) &&
           err == FileError{FileErrorKind::kNoPermission, dir_ / "p.bkx", "Permission denied"};
  };
  for (ReplacePolicy policy : {kSitePage, kSavedDocument}) {
    if (::geteuid() != 0) {
      EXPECT_TRUE(attempt(policy));
    } else {
      // Root may write anything: try as an ordinary user in a child process.
      const pid_t child = ::fork();
      if (child == 0) _exit(::setuid(65534) != 0 ? 3 : attempt(policy) ? 0 : 1);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 3: could not become another user";
    }
    EXPECT_EQ(dir_.Read("p.bkx"), "old");
  }
}

// Another user's file that this one may write: replaced all the same, the
// new file this user's own, since only root may give a file away.
TEST_F(ReplaceFileTest, AFileOfAnotherUserIsReplacedAsTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user, which root makes";
  dir_.Write("shared.html", "old");
  ::chmod((dir_ / "shared.html").c_str(), 0666);
  ::chmod(dir_.path().c_str(), 0777);
  const pid_t child = ::fork();
  if (child == 0) {
    FileWrite done;
    FileError err;
    _exit(::setuid(65534) != 0 ? 3
          : Replace(fs_, dir_ / "shared.html", "new", kSitePage, &done, &err) ? 0
                                                                             : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "1: not replaced, 3: could not become another user";
  EXPECT_EQ(dir_.Read("shared.html"), "new");
  EXPECT_EQ(StatOf(dir_ / "shared.html").st_uid, 65534u);
  EXPECT_EQ(StatOf(dir_ / "shared.html").st_mode & 07777, 0666u);
}

// The system refuses to let the file grow past a limit: the write of the
// temporary file fails midway, as on a full disk.
TEST_F(ReplaceFileTest, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
  dir_.Write("page.html", "old page");
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string big(64 * 1024, 'x');
  const bool replaced = Replace(fs_, dir_ / "page.html", big, kSitePage, &done_, &err_);
  const FileError replace_error = err_;
  const bool created = Replace(fs_, dir_ / "fresh.html", big, kSitePage, &done_, &err_);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(replace_error, (FileError{FileErrorKind::kOther, dir_ / "page.html", "File too large"}));
  EXPECT_EQ(dir_.Read("page.html"), "old page");
  EXPECT_FALSE(created);
  EXPECT_FALSE(dir_.Exists("fresh.html")) << "a page that was not there stays absent";
  EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
}

// What a durable replace flushed, and what the file held at that moment.
struct Flush {
  bool folder = false;
  ino_t inode = 0;
  std::string file_then;
};

TEST_F(ReplaceFileTest, ASavedDocumentFlushesTheNewFileThenItsFolderAfterTheRename) {
  dir_.Write("Projects/p.bkx", "old");
  dir_.Write("real/q.bkx", "old");
  std::filesystem::create_symlink(dir_ / "real/q.bkx", dir_ / "Projects/q.bkx");
  const struct {
    const char* name;
    const char* real;    // the file a link leads to
    const char* folder;  // the folder that holds it
  } cases[] = {
      {"Projects/p.bkx", "Projects/p.bkx", "Projects"},
      {"Projects/q.bkx", "real/q.bkx", "real"},  // the link's target is renamed over
  };
  for (const auto& c : cases) {
    std::vector<Flush> flushes;
    const std::unique_ptr<FileSystem> fs = RealFileSystemSyncingWith([&](int fd) {
      struct stat st {};
      ::fstat(fd, &st);
      flushes.push_back({S_ISDIR(st.st_mode), st.st_ino, dir_.Read(c.real)});
      return ::fsync(fd);
    });
    ASSERT_TRUE(Replace(*fs, dir_ / c.name, "new", kSavedDocument, &done_, &err_)) << err_.reason;
    ASSERT_EQ(flushes.size(), 2u) << c.name;
    EXPECT_FALSE(flushes[0].folder) << "the temporary file, before the rename";
    EXPECT_EQ(flushes[0].file_then, "old");
    EXPECT_TRUE(flushes[1].folder) << c.name;
    EXPECT_EQ(flushes[1].inode, StatOf(dir_ / c.folder).st_ino) << c.name;
    EXPECT_EQ(flushes[1].file_then, "new") << "the folder, after the rename";
  }
}

TEST_F(ReplaceFileTest, AFolderThatCannotBeFlushedFailsTheSave) {
  const struct {
    int folder_error;
    bool replaced;
  } cases[] = {
      {EIO, false},
      {EINVAL, true},  // the file system cannot flush a folder: nothing to wait for
  };
  for (const auto& c : cases) {
    dir_.Write("p.bkx", "old");
    const std::unique_ptr<FileSystem> fs = RealFileSystemSyncingWith([&c](int fd) {
      struct stat st {};
      ::fstat(fd, &st);
      if (!S_ISDIR(st.st_mode)) return ::fsync(fd);
      errno = c.folder_error;
      return -1;
    });
    EXPECT_EQ(Replace(*fs, dir_ / "p.bkx", "new", kSavedDocument, &done_, &err_), c.replaced)
        << c.folder_error;
    if (!c.replaced) {
      EXPECT_EQ(err_, (FileError{FileErrorKind::kOther, dir_ / "p.bkx", std::strerror(EIO)}));
    }
    EXPECT_EQ(dir_.Read("p.bkx"), "new") << "in place, if not yet surely on the disk";
    EXPECT_EQ(TempFiles(dir_.path()), std::set<std::string>{});
  }
}

// The calls each kind of replace makes, in order, on the file system that
// records them: a page is never flushed; a saved document is flushed
// before its rename and its folder after.
TEST(ReplaceFileCallsTest, EachPolicyFlushesAsItsCallerNeeds) {
  const struct {
    const char* what;
    ReplacePolicy policy;
    bool exists;
    std::vector<std::string> calls;
  } cases[] = {
      {"a new page", kSitePage, false, {"read /out/f", "write /out/f"}},
      {"a changed page", kSitePage, true,
       {"read /out/f", "stat /out/f", "write /out/.tmp", "rename /out/f"}},
      {"a new document", kSavedDocument, false,
       {"stat /out/f", "write /out/f", "sync /out/f", "sync /out"}},
      {"a changed document", kSavedDocument, true,
       {"stat /out/f", "write /out/.tmp", "sync /out/.tmp", "rename /out/f", "sync /out"}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddDir("/out");
    if (c.exists) fs.AddFile("/out/f", "old");
    std::vector<std::string> calls;
    fs.SetBeforeEach([&calls](Op op, const std::string& path) {
      static const char* const kNames[] = {"stat", "read",   "write",  "rename",
                                           "remove", "list", "mkdir", "sync"};
      // Temporary names differ from run to run.
      const std::string name = FileNameOf(path);
      calls.push_back(std::string(kNames[static_cast<int>(op)]) + " " +
                      (IsTemporaryFileName(name) ? "/out/.tmp" : path));
    });
    FileWrite done;
    FileError err;
    ASSERT_TRUE(Replace(fs, "/out/f", "new", c.policy, &done, &err)) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(fs.Contents("/out/f"), "new") << c.what;
  }
}

TEST(ReplaceFileCallsTest, FailuresOnTheWayLeaveTheOldFileAndNoTemporaryFile) {
  const struct {
    const char* what;
    ReplacePolicy policy;
    Op op;
    const char* pattern;
  } cases[] = {
      {"the temporary file cannot be written", kSitePage, Op::kWrite, "/out/.brindlemark-*.tmp"},
      {"the rename fails", kSitePage, Op::kRename, "/out/page.html"},
      {"the temporary file cannot be flushed", kSavedDocument, Op::kSync,
       "/out/.brindlemark-*.tmp"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("/out/page.html", "old");
    fs.FailOnMatch(c.op, c.pattern, ENOSPC);
    FileWrite done{};
    FileError err;
    EXPECT_FALSE(Replace(fs, "/out/page.html", "new", c.policy, &done, &err)) << c.what;
    EXPECT_EQ(err, (FileError{FileErrorKind::kNoSpace, "/out/page.html", "No space left on device"}))
        << c.what;
    EXPECT_EQ(fs.Files(), std::vector<std::string>{"/out/page.html"}) << c.what;
    EXPECT_EQ(fs.Contents("/out/page.html"), "old") << c.what;
  }
}

// A run clears away the temporary files a stopped run left in its output
// folder, so a name counts as temporary only in the one form ReplaceFile
// gives its own: never a user's file that merely looks alike.
TEST(WriteNewFileTest, NeverWritesOverAFileAndLeavesNoneWhenItCannotBeFlushed) {
  MemoryFileSystem fs;
  fs.AddFile("/out/taken", "old");
  const std::string_view piece = "new";
  FileError err;
  EXPECT_FALSE(WriteNewFile(fs, "/out/taken", std::span(&piece, 1), false, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kExists);
  EXPECT_EQ(fs.Contents("/out/taken"), "old");

  fs.FailOn(Op::kSync, "/out/fresh");
  EXPECT_FALSE(WriteNewFile(fs, "/out/fresh", std::span(&piece, 1), true, &err));
  EXPECT_EQ(fs.Contents("/out/fresh"), std::nullopt);
  EXPECT_TRUE(WriteNewFile(fs, "/out/fresh", std::span(&piece, 1), false, &err));
  EXPECT_EQ(fs.Contents("/out/fresh"), "new");
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

// Copies on the disk and in memory: whole, counted as they go, never a
// link to their source, and never half there.
TEST(ReplaceFileWithCopyTest, CopiesWholeAndCountsTheBytes) {
  TempDir dir;
  std::string big(5 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  dir.Write("in/video.bin", big);
  dir.Write("in/empty", "");
  std::filesystem::create_directory(dir / "out");
  MemoryFileSystem memory;
  memory.AddFile("/in/video.bin", big);
  memory.AddFile("/in/empty", "");
  memory.AddDir("/out");
  for (FileSystem* fs : {&RealFileSystem(), static_cast<FileSystem*>(&memory)}) {
    const std::string root = fs == &memory ? "" : dir.path();
    for (const char* name : {"video.bin", "empty"}) {
      SCOPED_TRACE(root + name);
      const std::string from = root + "/in/" + name, to = root + "/out/" + name;
      std::uint64_t counted = 0;
      FileWrite done{};
      FileError err;
      FileInfo written;
      ASSERT_TRUE(ReplaceFileWithCopy(*fs, to, from, [&](std::uint64_t n) { counted += n; }, &done,
                                      &err, /*may_exist=*/false, &written))
          << err.reason;
      EXPECT_EQ(done, FileWrite::kCreated);
      std::string copy;
      ASSERT_TRUE(fs->ReadFile(to, &copy, nullptr));
      EXPECT_EQ(copy, std::string(name) == "empty" ? "" : big);
      EXPECT_EQ(counted, copy.size());
      EXPECT_EQ(written.size, copy.size());
      EXPECT_NE(fs->Identify(to).inode, fs->Identify(from).inode);
      // Again over the copy: replaced through a temporary file.
      ASSERT_TRUE(ReplaceFileWithCopy(*fs, to, from, {}, &done, &err)) << err.reason;
      EXPECT_EQ(done, FileWrite::kReplaced);
    }
  }
  EXPECT_EQ(TempFiles(dir / "out"), std::set<std::string>{});
}

TEST(ReplaceFileWithCopyTest, ALinkInPlaceIsReplacedAndFailuresLeaveTheOldFile) {
  TempDir dir;
  dir.Write("in/a.css", "new");
  dir.Write("outside/secret.css", "keep me");
  dir.Write("out/kept.css", "old");
  std::filesystem::create_symlink(dir / "outside/secret.css", dir / "out/a.css");
  FileWrite done{};
  FileError err;
  ASSERT_TRUE(ReplaceFileWithCopy(RealFileSystem(), dir / "out/a.css", dir / "in/a.css", {}, &done,
                                  &err))
      << err.reason;
  EXPECT_EQ(dir.Read("out/a.css"), "new");
  EXPECT_EQ(dir.Read("outside/secret.css"), "keep me");
  // A source that is gone: the error names it, and the old copy stays.
  EXPECT_FALSE(ReplaceFileWithCopy(RealFileSystem(), dir / "out/kept.css", dir / "in/gone.css", {},
                                   &done, &err));
  EXPECT_EQ(err.path, dir / "in/gone.css");
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);
  EXPECT_EQ(dir.Read("out/kept.css"), "old");
  // A folder where the copy goes: refused, nothing left behind.
  std::filesystem::create_directory(dir / "out/dir.css");
  EXPECT_FALSE(ReplaceFileWithCopy(RealFileSystem(), dir / "out/dir.css", dir / "in/a.css", {},
                                   &done, &err));
  EXPECT_EQ(err.path, dir / "out/dir.css");
  EXPECT_EQ(TempFiles(dir / "out"), std::set<std::string>{});
}

}  // namespace
}  // namespace bm
