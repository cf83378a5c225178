/*
 * Tests the file helpers: case-blind path resolution, reads that normalise line ends, wildcard
 * listings and folder creation, mostly over a temporary folder on the real disk. Cases that need a
 * fault on demand, or fixed absolute paths, run on MemoryFileSystem instead.
 */
#include "workspace/file_helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"
#include "workspace/startup.h"

namespace bm {
namespace {

using testing::TempDir;
using Paths = std::vector<std::string>;

// These tests are of the helpers over the real disk; fault cases use the
// in-memory file system.
FileSystem& Disk() { return RealFileSystem(); }

// Each row traces the rule. In "x\n\ry" an LF ends "x" and then a CR ends an empty line, giving
// two CR LFs. In "a\r\n\r\n" only the second CR LF, the one closing the file, is dropped.
TEST(ReadTextFileTest, LineEnds) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},      // a lone LF ends a line too
      {"a\nb\n", "a\r\nb"},
      {"a\r\n\r\n", "a\r\n"},  // only the closing line end is dropped
      {"a\r", "a"},
      {"\r\n", ""},
      {"t\r\n\r\nbody", "t\r\n\r\nbody"},
      {"x\n\ry", "x\r\n\r\ny"},  // LF then CR: two line ends
      {"x\r\n\ny\r", "x\r\n\r\ny"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The one file is rewritten for every row, so each read sees only that row's bytes.
    dir.Write("f.txt", c.bytes);
    std::string text;
    ASSERT_TRUE(ReadTextFile(Disk(), dir / "f.txt", &text, nullptr));
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.bytes);
    // NormalizeLineEnds must agree with the read, which applies it to the file's bytes.
    EXPECT_EQ(NormalizeLineEnds(c.bytes), c.text);
  }
}

TEST(ReadTextFileTest, FailuresSayWhatKind) {
  TempDir dir;
  dir.Write("empty.txt", "");
  dir.MakeDir("folder.txt");
  dir.Write("file", "");
  // The stale text shows that a successful read of an empty file replaces what was there.
  std::string text = "stale";
  FileError err;
  EXPECT_TRUE(ReadTextFile(Disk(), dir / "empty.txt", &text, &err));
  EXPECT_EQ(text, "");
  const struct {
    const char* name;
    FileErrorKind kind;
    const char* reason;
  } cases[] = {
      {"missing.txt", FileErrorKind::kNotFound, "No such file or directory"},
      {"folder.txt", FileErrorKind::kOther, "Is a directory"},
      {"file/below.txt", FileErrorKind::kNotAFolder, "Not a directory"},
  };
  for (const auto& c : cases) {
    // kOther is not retried. For the other two kinds no other spelling exists, so the error names
    // the path as given.
    EXPECT_FALSE(ReadTextFile(Disk(), dir / c.name, &text, &err)) << c.name;
    EXPECT_EQ(err, (FileError{c.kind, dir / c.name, c.reason})) << c.name;
  }
}

TEST(ResolvePathTest, FindsNamesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("ArticleTemplates/Plain.html", "p");
  EXPECT_EQ(ResolvePath(Disk(), dir / "articletemplates/plain.HTML"), dir / "ArticleTemplates/Plain.html");
  std::string text;
  ASSERT_TRUE(ReadTextFile(Disk(), dir / "ARTICLETEMPLATES/plain.html", &text, nullptr));
  EXPECT_EQ(text, "p");
  EXPECT_TRUE(PathExists(Disk(), dir / "articletemplates"));
  // What matches nothing is kept as given from there on.
  EXPECT_EQ(ResolvePath(Disk(), dir / "articletemplates/new/x.html"), dir / "ArticleTemplates/new/x.html");
  // Resolving creates nothing, so the new folder still does not exist.
  EXPECT_FALSE(PathExists(Disk(), dir / "articletemplates/new"));
}

TEST(ResolvePathTest, ExactSpellingFirstThenTheBytesThatSortFirst) {
  TempDir dir;
  dir.Write("Input/a.txt", "");
  dir.Write("input/b.txt", "");
  dir.Write("INPUT/c.txt", "");
  EXPECT_EQ(ResolvePath(Disk(), dir / "Input"), dir / "Input");
  EXPECT_EQ(ResolvePath(Disk(), dir / "iNPUT"), dir / "INPUT");  // "I" (0x49) < "i" (0x69)
}

TEST(ResolveFolderOfTest, KeepsTheExactNameInsideTheResolvedFolder) {
  TempDir dir;
  dir.Write("Output/page.html", "old");
  // A page named in other letters than an existing one is its own file:
  // links in the index name it exactly.
  EXPECT_EQ(ResolveFolderOf(Disk(), dir / "output/Page.html"), dir / "Output/Page.html");
  // A bare name has no folder part and comes back unchanged.
  EXPECT_EQ(ResolveFolderOf(Disk(), "Page.html"), "Page.html");
}

// Where Browse starts: the folder as spelt on disk, or the nearest one above.
TEST(NearestExistingFolderTest, TheFolderOrTheNearestAboveIt) {
  MemoryFileSystem fs;
  fs.AddDir("/home/me/Sites/Input");
  fs.AddFile("/home/me/notes.txt", "");
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/home/me/sites/input", "/home/me/Sites/Input"},
      {"/home/me/Sites/gone/deeper", "/home/me/Sites"},
      {"/home/me/notes.txt", "/home/me"},
      {"/nowhere/at/all", "/"},
      {"/", "/"},
      {"relative/gone", ""},
      {"", ""},
  };
  // The rows trace the trimming. "/home/me/Sites/gone/deeper" keeps its unmatched tail, then drops
  // "deeper" and "gone" to reach Sites. "relative/gone" drops to "relative" and then, with no
  // slash left, gives "".
  for (const auto& c : cases) EXPECT_EQ(NearestExistingFolder(fs, c.path), c.folder) << c.path;
}

TEST(MakeFolderTest, CreatesOneFolderAndIgnoresFailures) {
  TempDir dir;
  MakeFolder(Disk(), dir / "Input");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Input"));
  MakeFolder(Disk(), dir / "input");  // exists already, in another case
  EXPECT_FALSE(dir.Exists("input"));
  // Only one level is made. With its parent missing, the failure is ignored and nothing appears.
  MakeFolder(Disk(), dir / "no/such/parent");
  EXPECT_FALSE(dir.Exists("no"));
}

TEST(DeleteFileTest, DeletesFilesOnly) {
  TempDir dir;
  dir.Write("Templates/A.html", "");
  dir.MakeDir("Templates/sub.html");
  EXPECT_TRUE(DeleteFile(Disk(), dir / "templates/a.html"));
  EXPECT_FALSE(dir.Exists("Templates/A.html"));
  FileError err;
  EXPECT_FALSE(DeleteFile(Disk(), dir / "Templates/A.html", &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);
  // A folder is not removed: the failure is kOther, and the folder stays.
  EXPECT_FALSE(DeleteFile(Disk(), dir / "Templates/sub.html", &err));
  EXPECT_EQ(err, (FileError{FileErrorKind::kOther, dir / "Templates/sub.html", "Is a directory"}));
  EXPECT_TRUE(dir.Exists("Templates/sub.html"));
}

TEST(FileExistsTest, AFileThatIsNeitherHiddenNorAFolder) {
  TempDir dir;
  dir.Write("T/a.html", "");
  dir.Write("T/.hidden.html", "");
  dir.MakeDir("T/dir.html");
  EXPECT_TRUE(FileExists(Disk(), dir / "t/A.HTML"));
  // Hidden is judged by the name, so a file that exists but whose name starts with "." is refused.
  EXPECT_FALSE(FileExists(Disk(), dir / "T/.hidden.html"));
  EXPECT_FALSE(FileExists(Disk(), dir / "T/dir.html"));
  EXPECT_FALSE(FileExists(Disk(), dir / "T/none.html"));
}

class FindFilesTest : public ::testing::Test {
 protected:
  // The folder holds near misses for "*.txt": a file with another extension, one ending in "~", a
  // folder named like a match, and a match one level down.
  void SetUp() override {
    // Written out of order: listings come in one fixed order regardless.
    dir_.Write("in/b.txt", "");
    dir_.Write("in/A.TXT", "");
    dir_.Write("in/.hidden.txt", "");
    dir_.Write("in/notes.md", "");
    dir_.Write("in/a.txt~", "");
    dir_.MakeDir("in/old.txt");
    dir_.Write("in/old.txt/deep.txt", "");
  }
  TempDir dir_;
};

TEST_F(FindFilesTest, ListsMatchingFilesInOneFixedOrder) {
  const std::string in = dir_ / "in";
  const Paths expected = {in + "/.hidden.txt", in + "/A.TXT", in + "/b.txt"};
  // Only the three plain files directly inside match. The expected order puts ".hidden.txt" first
  // and "A.TXT" before "b.txt", since letter case is ignored.
  EXPECT_EQ(FindFiles(Disk(), in, "*.txt"), expected);
  EXPECT_EQ(FindFiles(Disk(), in + "/", "*.txt"), expected);
  EXPECT_EQ(FindFiles(Disk(), in, "*.xyz"), Paths{});
  EXPECT_EQ(FindFiles(Disk(), dir_ / "missing", "*.txt"), Paths{});
}

TEST_F(FindFilesTest, FolderGivenInOtherCaseKeepsTheCallersSpelling) {
  // The listing is of the resolved "in", but the paths keep the caller's "IN".
  EXPECT_EQ(FindFiles(Disk(), dir_ / "IN", "b.*"), Paths{dir_ / "IN/b.txt"});
}

TEST_F(FindFilesTest, EveryNameOnDiskIsListedQuestionMarksIncluded) {
  dir_.Write("in/what?.txt", "");
  dir_.Write("in/w?y?.txt", "");
  // A "?" in a name on disk is an ordinary character and sorts before "h", so "w?y?.txt" comes
  // first.
  EXPECT_EQ(FindFiles(Disk(), dir_ / "in", "w*"),
            (Paths{dir_ / "in/w?y?.txt", dir_ / "in/what?.txt"}));
}

TEST(FindFilesOnMemoryTest, AFolderThatCannotBeListedIsNamed) {
  MemoryFileSystem fs;
  fs.AddFile("/in/a.txt", "");
  fs.FailOn(MemoryFileSystem::Op::kList, "/in", EACCES);
  FileError err;
  // The error names the folder with its trailing slash, as it was listed.
  EXPECT_EQ(FindFiles(fs, "/in", "*.txt", &err), Paths{});
  EXPECT_EQ(err, (FileError{FileErrorKind::kNoPermission, "/in/", "Permission denied"}));
  err = {};
  // kNotFound is the one listing failure that does not set *err.
  EXPECT_EQ(FindFiles(fs, "/missing", "*.txt", &err), Paths{});
  EXPECT_EQ(err, FileError{}) << "a missing folder is an empty one";
}

TEST(MatchesPatternTest, Wildcards) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.html", "*.ht*", true},   {"A.HTML", "*.ht*", true}, {"a.htm", "*.ht*", true},
      {"a.txt", "*.ht*", false},   {"html", "*.ht*", false},  {".ht", "*.ht*", true},
      {"a.txt", "*.txt", true},    {"a.txt.bak", "*.txt", false},
      {"ab", "a?", true},          {"a", "a?", false},        {"", "*", true},
      {"x.a.b.txt", "*.*.txt", true},
      {"*notes.txt", "*.txt", true},  // a "*" in a name is an ordinary character
      {"a*b", "a?b", true},
  };
  // Some rows need the backtrack. For "x.a.b.txt" against "*.*.txt", the second "*" must stretch
  // over "a.b" before ".txt" fits. "a.txt.bak" against "*.txt" fails because the pattern runs out
  // before the name does.
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(StartupTest, CreatesTheWorkingFoldersOnceInTheAppFolder) {
  TempDir dir;
  const Workspace workspace(Disk(), dir.path());
  EXPECT_EQ(workspace.app_folder(), dir.path() + "/");
  CreateWorkingFolders(workspace);
  CreateWorkingFolders(workspace);  // a second start changes nothing
  for (const char* name : {"Input", "Output", "ArticleTemplates", "IndexTemplates", "Projects"})
    EXPECT_TRUE(std::filesystem::is_directory(dir / name)) << name;
  // Exactly five entries, so the repeated start made no extra folders.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);
  CreateWorkingFolders(Workspace(Disk(), "/no/such/place/"));  // nothing made there: no failure
}

TEST(StartupTest, AFolderThatCannotBeMadeIsPassedOver) {
  MemoryFileSystem fs;
  fs.AddDir("/app");
  fs.FailOn(MemoryFileSystem::Op::kMakeDir, "/app/Output");
  CreateWorkingFolders(Workspace(fs, "/app"));
  EXPECT_TRUE(fs.IsDir("/app/Input"));
  EXPECT_FALSE(fs.IsDir("/app/Output"));
  // Projects is still made although Output failed, so one failure does not stop the others.
  EXPECT_TRUE(fs.IsDir("/app/Projects"));
}

}  // namespace
}  // namespace bm
