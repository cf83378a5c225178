// The operating system's file system, once, on a temporary folder: what
// each call gives, and the kind of each failure.
#include "workspace/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "tests/temp_dir.h"

namespace bm {
namespace {

using testing::TempDir;

// Each row pairs an error number with the kind PosixError gives it and the system's text for it;
// the whole FileError is compared, so the reason must be that text exactly, and ENOSPC and EDQUOT
// share one kind while EISDIR and EIO fall to kOther.
TEST(PosixErrorTest, EachErrorNumberHasItsKind) {
  const struct {
    int error;
    FileErrorKind kind;
    const char* reason;
  } cases[] = {
      {ENOENT, FileErrorKind::kNotFound, "No such file or directory"},
      {EEXIST, FileErrorKind::kExists, "File exists"},
      {ENOTDIR, FileErrorKind::kNotAFolder, "Not a directory"},
      {ENOSPC, FileErrorKind::kNoSpace, "No space left on device"},
      {EDQUOT, FileErrorKind::kNoSpace, "Disk quota exceeded"},
      {EACCES, FileErrorKind::kNoPermission, "Permission denied"},
      {EPERM, FileErrorKind::kNoPermission, "Operation not permitted"},
      {EROFS, FileErrorKind::kNoPermission, "Read-only file system"},
      {EISDIR, FileErrorKind::kOther, "Is a directory"},
      {EIO, FileErrorKind::kOther, "Input/output error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosixError("/p", c.error), (FileError{c.kind, "/p", c.reason})) << c.reason;
}

// Every test starts from the same folder: a five-byte file, an empty folder, a relative link to
// the file, an absolute link to the folder, a link to a name that does not exist, and a named
// pipe.
class RealFileSystemTest : public ::testing::Test {
 protected:
  RealFileSystemTest() {
    dir_.Write("file.txt", "bytes");
    dir_.MakeDir("folder");
    // The target is relative, so it resolves from the link's own folder, and it is what Stat
    // reports as linkTarget when links are not followed.
    std::filesystem::create_symlink("file.txt", dir_ / "link.txt");
    std::filesystem::create_symlink(dir_ / "folder", dir_ / "folder-link");
    std::filesystem::create_symlink("nowhere", dir_ / "broken");
    ::mkfifo((dir_ / "pipe").c_str(), 0600);
  }
  TempDir dir_;
  FileSystem& fs_ = RealFileSystem();
  // Shared by the calls of a test; the failure table clears it before each case.
  FileError err_;
};

TEST_F(RealFileSystemTest, StatSeesLinksOnlyWhenAsked) {
  const FileInfo file = fs_.Stat(dir_ / "file.txt");
  EXPECT_EQ(file.kind, FileKind::kFile);
  EXPECT_EQ(file.size, 5u);
  EXPECT_EQ(file.owner, ::geteuid());
  EXPECT_TRUE(file.writable);
  EXPECT_EQ(fs_.Stat(dir_ / "link.txt").kind, FileKind::kFile);
  const FileInfo link = fs_.Stat(dir_ / "link.txt", false);
  EXPECT_TRUE(link.link);
  // Not followed, a link is reported as a link of kind kOther and not as writable, whatever its
  // target.
  EXPECT_EQ(link.kind, FileKind::kOther);
  EXPECT_EQ(link.linkTarget, "file.txt");
  EXPECT_FALSE(link.writable);
  EXPECT_EQ(fs_.Stat(dir_ / "folder").kind, FileKind::kDirectory);
  // Followed, a link to nothing and a path beneath a plain file both read as missing rather than
  // failing.
  EXPECT_EQ(fs_.Stat(dir_ / "broken").kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat(dir_ / "file.txt/below").kind, FileKind::kMissing);
}

// For every fixture entry, plus a missing name and a path beneath a file, and for both link
// settings, the relative lookup inside an open folder must agree with the lookup by full path on
// kind, link flag, size, time and inode: sixteen pairs in all.
TEST_F(RealFileSystemTest, LooksInAFolderSeeWhatLooksByPathSee) {
  const std::unique_ptr<FolderLooks> looks = fs_.LookIn(dir_.path());
  for (const char* name : {"file.txt", "link.txt", "folder", "folder-link", "broken", "pipe",
                           "missing", "file.txt/below"}) {
    for (const bool follow : {true, false}) {
      const FileInfo by_path = fs_.Identify(dir_ / name, follow);
      const FileInfo in_folder = looks->Identify(name, follow);
      EXPECT_EQ(in_folder.kind, by_path.kind) << name << " " << follow;
      EXPECT_EQ(in_folder.link, by_path.link) << name << " " << follow;
      EXPECT_EQ(in_folder.size, by_path.size) << name << " " << follow;
      EXPECT_EQ(in_folder.mtimeNs, by_path.mtimeNs) << name << " " << follow;
      EXPECT_EQ(in_folder.inode, by_path.inode) << name << " " << follow;
    }
  }
  // A folder that is not there looks as its paths do: at nothing.
  EXPECT_EQ(fs_.LookIn(dir_ / "gone")->Identify("file.txt").kind, FileKind::kMissing);
}

TEST_F(RealFileSystemTest, ListingsFollowLinks) {
  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs_.ListDir(dir_.path(), &entries, &err_));
  // The system lists entries in no set order, so they are sorted by name before the comparison.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  std::vector<std::pair<std::string, FileKind>> seen;
  for (const DirEntry& entry : entries) seen.emplace_back(entry.name, entry.kind);
  // Links are followed for the kind: folder-link is a folder and link.txt a file, while the broken
  // link, like the pipe, is kOther; "." and ".." are not listed.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, FileKind>>{
                      {"broken", FileKind::kOther},
                      {"file.txt", FileKind::kFile},
                      {"folder", FileKind::kDirectory},
                      {"folder-link", FileKind::kDirectory},
                      {"link.txt", FileKind::kFile},
                      {"pipe", FileKind::kOther},
                  }));
  // Entries handed over one at a time are the same.
  std::vector<std::pair<std::string, FileKind>> each;
  ASSERT_TRUE(fs_.ForEachEntry(
      dir_.path(), [&](const DirEntry& entry) { each.emplace_back(entry.name, entry.kind); },
      &err_));
  std::sort(each.begin(), each.end());
  EXPECT_EQ(each, seen);
  // The callback form fails on a missing folder with the same kind as any missing path.
  EXPECT_FALSE(fs_.ForEachEntry(dir_ / "gone", [](const DirEntry&) {}, &err_));
  EXPECT_EQ(err_.kind, FileErrorKind::kNotFound);
}

TEST_F(RealFileSystemTest, ReadsWholeFilesAndRefusesLinksWhenAsked) {
  std::string bytes;
  // ReadFile follows the link and reads the file's five bytes; OpenFile with follow_links false
  // refuses the same path but opens the file itself.
  ASSERT_TRUE(fs_.ReadFile(dir_ / "link.txt", &bytes, &err_));
  EXPECT_EQ(bytes, "bytes");
  EXPECT_FALSE(fs_.OpenFile(dir_ / "link.txt", false, &err_));
  EXPECT_TRUE(fs_.OpenFile(dir_ / "file.txt", false, &err_));
  // A pipe holds nothing to read, and does not wait for a writer.
  ASSERT_TRUE(fs_.ReadFile(dir_ / "pipe", &bytes, &err_)) << err_.reason;
  // The string held "bytes" before this call, so the empty result also shows that ReadFile
  // replaces what the string held rather than appending.
  EXPECT_EQ(bytes, "");
}

// Each case must fail and report its kind, the full path it names and a non-empty reason; with two
// paths, as in Rename, the error names the destination.
TEST_F(RealFileSystemTest, EachFailureSaysWhatKindAndWhere) {
  const std::string_view piece = "x";
  std::string bytes;
  std::vector<DirEntry> entries;
  const struct {
    const char* what;
    std::function<bool()> call;
    const char* path;  // the path the error names
    FileErrorKind kind;
  } cases[] = {
      {"read a missing file", [&] { return fs_.ReadFile(dir_ / "none", &bytes, &err_); }, "none",
       FileErrorKind::kNotFound},
      {"read a folder", [&] { return fs_.ReadFile(dir_ / "folder", &bytes, &err_); }, "folder",
       FileErrorKind::kOther},
      {"create over a file",
       [&] { return fs_.CreateFile(dir_ / "file.txt", std::span(&piece, 1), {}, &err_); },
       "file.txt", FileErrorKind::kExists},
      {"create over a broken link",
       [&] { return fs_.CreateFile(dir_ / "broken", std::span(&piece, 1), {}, &err_); }, "broken",
       FileErrorKind::kExists},
      {"create below a file",
       [&] { return fs_.CreateFile(dir_ / "file.txt/x", std::span(&piece, 1), {}, &err_); },
       "file.txt/x", FileErrorKind::kNotAFolder},
      {"make a folder with no parent", [&] { return fs_.MakeDir(dir_ / "a/b", &err_); }, "a/b",
       FileErrorKind::kNotFound},
      {"make a folder that exists", [&] { return fs_.MakeDir(dir_ / "folder", &err_); },
       "folder", FileErrorKind::kExists},
      {"list a file", [&] { return fs_.ListDir(dir_ / "file.txt", &entries, &err_); },
       "file.txt", FileErrorKind::kNotAFolder},
      {"rename into no folder",
       [&] { return fs_.Rename(dir_ / "file.txt", dir_ / "none/f", &err_); }, "none/f",
       FileErrorKind::kNotFound},
      {"remove a folder", [&] { return fs_.RemoveFile(dir_ / "folder", &err_); }, "folder",
       FileErrorKind::kOther},
      {"flush nothing", [&] { return fs_.Sync(dir_ / "none", &err_); }, "none",
       FileErrorKind::kNotFound},
  };
  for (const auto& c : cases) {
    // Cleared so a call that fails without setting the error cannot pass on an earlier case's
    // values.
    err_ = {};
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(err_.kind, c.kind) << c.what << ": " << err_.reason;
    EXPECT_EQ(err_.path, dir_ / c.path) << c.what;
    EXPECT_FALSE(err_.reason.empty()) << c.what;
  }
  // The failed create over file.txt and the failed rename both left its five bytes in place.
  EXPECT_EQ(dir_.Read("file.txt"), "bytes");

  // Root passes permission checks, so this case runs only for other users; mode 0555 takes write
  // away from every class of user.
  if (::geteuid() != 0) {  // root may write anything
    ::chmod((dir_ / "folder").c_str(), 0555);
    EXPECT_FALSE(fs_.CreateFile(dir_ / "folder/x", std::span(&piece, 1), {}, &err_));
    EXPECT_EQ(err_.kind, FileErrorKind::kNoPermission);
    ::chmod((dir_ / "folder").c_str(), 0755);
  }
}

TEST_F(RealFileSystemTest, CreatesWithTheModeAskedForAndFlushes) {
  // The middle piece is empty, so the file holds the join "one two", and the mode must come out as
  // exactly 0640.
  const std::string_view pieces[] = {"one ", std::string_view(), "two"};
  NewFileOptions options;
  options.mode = 0640;
  options.owner = ::geteuid();
  options.group = ::getegid();
  ASSERT_TRUE(fs_.CreateFile(dir_ / "new.txt", pieces, options, &err_)) << err_.reason;
  EXPECT_EQ(dir_.Read("new.txt"), "one two");
  EXPECT_EQ(fs_.Stat(dir_ / "new.txt").mode, 0640u);
  EXPECT_TRUE(fs_.Sync(dir_ / "new.txt", &err_)) << err_.reason;
  // A folder can be flushed as well as a file.
  EXPECT_TRUE(fs_.Sync(dir_.path(), &err_)) << err_.reason;
  // Rename replaces an existing file: file.txt now holds the new bytes.
  ASSERT_TRUE(fs_.Rename(dir_ / "new.txt", dir_ / "file.txt", &err_));
  EXPECT_EQ(dir_.Read("file.txt"), "one two");
  ASSERT_TRUE(fs_.RemoveFile(dir_ / "link.txt", &err_));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "file.txt")) << "a link goes, not its file";
}

TEST_F(RealFileSystemTest, CreatesAFileFromPiecesMadeAsItIsWritten) {
  int made = 0;
  std::string piece;
  // Each call hands over a fresh 100,000-byte run of one letter, a then b then c, and the empty
  // view after the third ends the file at 300,000 bytes.
  const PieceSource next = [&]() -> std::string_view {
    if (made == 3) return {};
    piece = std::string(100'000, static_cast<char>('a' + made++));
    return piece;
  };
  ASSERT_TRUE(fs_.CreateFileFrom(dir_ / "made.txt", next, {}, &err_)) << err_.reason;
  EXPECT_EQ(dir_.Read("made.txt"),
            std::string(100'000, 'a') + std::string(100'000, 'b') + std::string(100'000, 'c'));
  // As CreateFile: never over anything already there, a link included.
  made = 0;
  EXPECT_FALSE(fs_.CreateFileFrom(dir_ / "broken", next, {}, &err_));
  EXPECT_EQ(err_.kind, FileErrorKind::kExists);
  // The count is still 0 after the refusal, so the existing name is found before the source is
  // asked for any piece.
  EXPECT_EQ(made, 0);
}

}  // namespace
}  // namespace bm
