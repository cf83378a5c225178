/*
 * Checks that the in-memory file system answers like a disk, and that the overlay reads through to
 * one layer while writing to another. Stat and the other calls take "//", "." and ".." in a path
 * as a disk would. A failure carries the system's kind and reason text, and keeps the caller's own
 * spelling of the path. The memory system records each change that succeeds (Written, Synced,
 * Made, Removed), fails where a fault is planted on it, and supports the helpers' lookup of names
 * in any letter case.
 */
#include "workspace/memory_file_system.h"

#include <gtest/gtest.h>

#include "workspace/file_helpers.h"
#include "workspace/overlay_file_system.h"

namespace bm {
namespace {

using Op = MemoryFileSystem::Op;

TEST(MemoryFileSystemTest, BehavesAsAFileSystem) {
  MemoryFileSystem fs;
  fs.AddFile("/site/in/a.txt", "A");
  std::string bytes;
  FileError err;

  // A doubled "/" and a "." name lead to the same file as the plain spelling.
  EXPECT_EQ(fs.Stat("/site//in/./a.txt").kind, FileKind::kFile);
  EXPECT_EQ(fs.Stat("/site/in/a.txt").size, 1u);
  EXPECT_EQ(fs.Stat("/site/in/").kind, FileKind::kDirectory);
  // ".." is taken from the text: "/site/x" does not exist, yet "/site/x/../in" still names the
  // folder.
  EXPECT_EQ(fs.Stat("/site/x/../in").kind, FileKind::kDirectory);
  EXPECT_EQ(fs.Stat("/site/missing").kind, FileKind::kMissing);

  // Each failure as the system gives it, for the path as the caller gave it.
  const std::string_view piece = "x";
  // A missing parent folder gives kNotFound, not a folder made on the way.
  EXPECT_FALSE(fs.CreateFile("/nowhere/a.txt", std::span(&piece, 1), {}, &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kNotFound, "/nowhere/a.txt", "No such file or directory"}));
  // A file standing where a folder is needed in the path gives kNotAFolder.
  EXPECT_FALSE(fs.CreateFile("/site/in/a.txt/b", std::span(&piece, 1), {}, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotAFolder);
  // The file is found under its plain name, yet the error repeats "/site//in/a.txt" exactly as it
  // was passed.
  EXPECT_FALSE(fs.CreateFile("/site//in/a.txt", std::span(&piece, 1), {}, &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kExists, "/site//in/a.txt", "File exists"}));
  // Reading a folder has no kind of its own: it is kOther with the reason "Is a directory".
  EXPECT_FALSE(fs.ReadFile("/site/in", &bytes, &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kOther, "/site/in", "Is a directory"}));
  EXPECT_TRUE(fs.ReadFile("/site/in/a.txt", &bytes, &err));
  EXPECT_EQ(bytes, "A");
  EXPECT_FALSE(fs.MakeDir("/a/b", &err)) << "the parent must exist";
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);
  EXPECT_TRUE(fs.MakeDir("/site/out", &err));
  EXPECT_FALSE(fs.MakeDir("/site/out", &err));
  EXPECT_EQ(err.kind, FileErrorKind::kExists);

  std::vector<DirEntry> entries;
  // Only the direct children of "/site" are listed, "in" before "out"; a.txt inside "in" is not.
  ASSERT_TRUE(fs.ListDir("/site", &entries, &err));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].name == "in" && entries[0].kind == FileKind::kDirectory);
  EXPECT_TRUE(entries[1].name == "out" && entries[1].kind == FileKind::kDirectory);
  EXPECT_FALSE(fs.ListDir("/site/in/a.txt", &entries, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotAFolder);

  // RemoveFile refuses a folder, so "/site/in" stays.
  EXPECT_FALSE(fs.RemoveFile("/site/in", &err));
  EXPECT_TRUE(fs.RemoveFile("/site/in/a.txt", &err));
  // Only calls that succeed are recorded: the failed MakeDir and RemoveFile calls leave no entry.
  EXPECT_EQ(fs.Removed(), std::vector<std::string>{"/site/in/a.txt"});
  EXPECT_EQ(fs.Made(), std::vector<std::string>{"/site/out"});
}

TEST(MemoryFileSystemTest, RecordsChangesAndFailsWhereItIsTold) {
  MemoryFileSystem fs;
  fs.AddDir("/out");
  // The planted error number sets the kind and reason: ENOSPC gives kNoSpace with "No space left
  // on device".
  fs.FailOn(Op::kWrite, "/out/b.html", ENOSPC);
  // With no error number given, the failing sync reports kOther with "Input/output error".
  fs.FailOn(Op::kSync, "/out/c.bkx");
  const std::string_view pieces[] = {"ne", "w"};
  FileError err;
  // The pieces are stored one after another, so "ne" and "w" give "new".
  EXPECT_TRUE(fs.CreateFile("/out/a.html", pieces, {}, &err));
  EXPECT_FALSE(fs.CreateFile("/out/b.html", pieces, {}, &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kNoSpace, "/out/b.html", "No space left on device"}));
  // A fault planted on kSync does not stop the write to the same path.
  EXPECT_TRUE(fs.CreateFile("/out/c.bkx", pieces, {}, &err));
  EXPECT_FALSE(fs.Sync("/out/c.bkx", &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kOther, "/out/c.bkx", "Input/output error"}));
  EXPECT_TRUE(fs.Sync("/out", &err));
  // b.html failed, so it is not in Written; c.bkx is, because only its sync failed.
  EXPECT_EQ(fs.Written(), (std::vector<std::string>{"/out/a.html", "/out/c.bkx"}));
  EXPECT_EQ(fs.Synced(), std::vector<std::string>{"/out"});
  EXPECT_EQ(fs.Contents("/out/a.html"), "new");

  // A read-only file is not writable and stays; a read-only folder takes no new file.
  fs.SetReadOnly("/out/a.html");
  // SetReadOnly shows in Stat as mode 0444 and writable false.
  EXPECT_FALSE(fs.Stat("/out/a.html").writable);
  EXPECT_EQ(fs.Stat("/out/a.html").mode, 0444u);
  // Removing a read-only file fails with kNoPermission, and the file stays.
  EXPECT_FALSE(fs.RemoveFile("/out/a.html", &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNoPermission);
  fs.SetReadOnly("/out");
  // A read-only folder refuses a new file inside it, whatever the file's own mode.
  EXPECT_FALSE(fs.CreateFile("/out/d.html", pieces, {}, &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kNoPermission, "/out/d.html", "Permission denied"}));

  // ForgetRecords empties the lists of changes, so a test can check only what follows.
  fs.ForgetRecords();
  EXPECT_TRUE(fs.Written().empty() && fs.Synced().empty());
}

// The calls a file is replaced with: a new file only where nothing is, with
// the permissions asked for, a rename that replaces, and a file read a part
// at a time.
TEST(MemoryFileSystemTest, CreateRenameAndRead) {
  MemoryFileSystem fs;
  fs.AddFile("/out/page.html", "old");
  fs.AddDir("/out/sub");
  FileError err;
  const std::string_view pieces[] = {"ne", "w"};
  NewFileOptions read_only;
  read_only.mode = 0444;
  // The mode in NewFileOptions is applied to the new file, so 0444 makes it read-only from the
  // start.
  ASSERT_TRUE(fs.CreateFile("/out/.tmp", pieces, read_only, &err)) << err.reason;
  EXPECT_FALSE(fs.Stat("/out/.tmp").writable) << "created with mode 0444";

  const std::unique_ptr<ReadableFile> file = fs.OpenFile("/out/.tmp", false, &err);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Info().size, 3u);
  char buffer[2];
  std::size_t count = 0;
  std::string read;
  // With a 2-byte buffer the reads return "ne", then "w", then a count of 0, which ends the loop.
  do {
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, &count, &err));
    read.append(buffer, count);
  } while (count > 0);
  EXPECT_EQ(read, "new");
  EXPECT_FALSE(fs.OpenFile("/out/none", false, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);

  // A rename onto a folder fails and leaves both entries in place.
  EXPECT_FALSE(fs.Rename("/out/.tmp", "/out/sub", &err));
  EXPECT_EQ(err.reason, "Is a directory");
  // FailOnMatch plants the fault on every path the pattern matches; EDQUOT becomes kNoSpace with
  // "Disk quota exceeded".
  fs.FailOnMatch(Op::kRename, "/out/*.html", EDQUOT);
  EXPECT_FALSE(fs.Rename("/out/.tmp", "/out/page.html", &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kNoSpace, "/out/page.html", "Disk quota exceeded"}));
  // ClearFaults removes the planted faults, so the same rename now succeeds.
  fs.ClearFaults();
  ASSERT_TRUE(fs.Rename("/out/.tmp", "/out/page.html", &err)) << err.reason;
  // The rename replaced the old file: ".tmp" is gone, and Files lists files only, not the folder
  // "sub".
  EXPECT_EQ(fs.Files(), std::vector<std::string>{"/out/page.html"});
  EXPECT_EQ(fs.Contents("/out/page.html"), "new");
}

// The helpers find names in any letter case on it, as on the disk.
TEST(MemoryFileSystemTest, CarriesTheHelpersCaseBlindLookUp) {
  MemoryFileSystem fs;
  fs.AddFile("/app/ArticleTemplates/Plain.html", "p");
  fs.AddFile("/app/ArticleTemplates/.hidden.html", "h");
  // ResolvePath returns the spelling stored in the file system, whatever case was asked for.
  EXPECT_EQ(ResolvePath(fs, "/app/articletemplates/plain.HTML"),
            "/app/ArticleTemplates/Plain.html");
  std::string text;
  ASSERT_TRUE(ReadTextFile(fs, "/APP/ARTICLETEMPLATES/plain.html", &text, nullptr));
  EXPECT_EQ(text, "p");
  EXPECT_TRUE(FileExists(fs, "/app/articletemplates/PLAIN.html"));
  // The hidden file is not found through this differently cased spelling, though it exists.
  EXPECT_FALSE(FileExists(fs, "/app/articletemplates/.hidden.html"));
}

// Reads through to the file system below; every change stays above it.
TEST(OverlayFileSystemTest, ReadsBelowAndKeepsChangesAbove) {
  MemoryFileSystem below, above;
  below.AddFile("/site/in/a.txt", "below");
  below.AddFile("/site/out/index.html", "old");
  // `below` holds the files; `above` takes every change made through fs.
  OverlayFileSystem fs(below, above);
  std::string bytes;
  FileError err;
  ASSERT_TRUE(fs.ReadFile("/site/in/a.txt", &bytes, &err));
  EXPECT_EQ(bytes, "below");
  EXPECT_EQ(fs.Stat("/site/out").kind, FileKind::kDirectory);

  // A name taken below is taken: a new file cannot go there.
  const std::string_view piece = "new";
  // Only `below` has index.html, yet a new file there fails with kExists.
  EXPECT_FALSE(fs.CreateFile("/site/out/index.html", std::span(&piece, 1), {}, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kExists);
  // "/site" stands only below; the new folder is made above.
  ASSERT_TRUE(fs.MakeDir("/site/preview", &err));
  ASSERT_TRUE(fs.CreateFile("/site/preview/page.html", std::span(&piece, 1), {}, &err));
  ASSERT_TRUE(fs.ReadFile("/site/preview/page.html", &bytes, &err));
  EXPECT_EQ(bytes, "new");

  // What is held above hides what is below.
  above.AddFile("/site/in/a.txt", "above");
  // Once `above` holds the path, its bytes are read and the lower file is hidden.
  ASSERT_TRUE(fs.ReadFile("/site/in/a.txt", &bytes, &err));
  EXPECT_EQ(bytes, "above");
  // Nothing written through the overlay reached the lower system.
  EXPECT_TRUE(below.Written().empty() && below.Made().empty()) << "nothing reached below";
  EXPECT_EQ(below.Contents("/site/in/a.txt"), "below");
}

}  // namespace
}  // namespace bm
