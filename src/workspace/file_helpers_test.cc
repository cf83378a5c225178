#include "workspace/file_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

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

TEST(FileNameOfTest, TakesWhatFollowsTheLastSeparator) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/site/projects/shop.bkx", "shop.bkx"},
      {"site/shop.bkx", "shop.bkx"},
      {"New Project", "New Project"},
      {"/shop.bkx", "/shop.bkx"},  // the only separator is the first character
      {"/site/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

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
    dir.Write("f.txt", c.bytes);
    EXPECT_EQ(ReadTextFile(Disk(), dir / "f.txt"), c.text) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(NormalizeLineEnds(c.bytes), c.text);
  }
}

TEST(ReadTextFileTest, FailureIsEmptyButTheCheckedReadTellsItApart) {
  TempDir dir;
  dir.Write("empty.txt", "");
  dir.MakeDir("folder.txt");
  EXPECT_EQ(ReadTextFile(Disk(), dir / "missing.txt"), "");
  EXPECT_EQ(ReadTextFile(Disk(), dir / "folder.txt"), "");

  std::string text = "stale", err;
  EXPECT_TRUE(ReadTextFile(Disk(), dir / "empty.txt", &text, &err));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadTextFile(Disk(), dir / "missing.txt", &text, &err));
  EXPECT_FALSE(err.empty());
}

TEST(ResolvePathTest, FindsNamesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("ArticleTemplates/Plain.html", "p");
  EXPECT_EQ(ResolvePath(Disk(), dir / "articletemplates/plain.HTML"), dir / "ArticleTemplates/Plain.html");
  EXPECT_EQ(ReadTextFile(Disk(), dir / "ARTICLETEMPLATES/plain.html"), "p");
  EXPECT_TRUE(PathExists(Disk(), dir / "articletemplates"));
  // What matches nothing is kept as given from there on.
  EXPECT_EQ(ResolvePath(Disk(), dir / "articletemplates/new/x.html"), dir / "ArticleTemplates/new/x.html");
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

TEST(WriteTextFileTest, KeepsTheExactNameInsideTheResolvedFolder) {
  TempDir dir;
  dir.MakeDir("Output");
  dir.Write("Output/page.html", "old");
  std::string err;
  // A page named in other letters than an existing one is its own file:
  // links in the index name it exactly.
  ASSERT_TRUE(WriteTextFile(Disk(), dir / "output/Page.html", "new", &err)) << err;
  EXPECT_EQ(dir.Read("Output/Page.html"), "new");
  EXPECT_EQ(dir.Read("Output/page.html"), "old");
}

TEST(WriteTextFileTest, ReplaceLeavesTheOldFileWholeOnFailure) {
  TempDir dir;
  dir.Write("p.bkx", "old");
  std::string err;
  ASSERT_TRUE(ReplaceTextFile(Disk(), dir / "p.bkx", "new", &err)) << err;
  EXPECT_EQ(dir.Read("p.bkx"), "new");

  dir.MakeDir("taken.bkx");  // a folder in the way: the rename fails
  EXPECT_FALSE(ReplaceTextFile(Disk(), dir / "taken.bkx", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(FindFiles(Disk(), dir.path(), false, "*.tmp"), Paths{}) << "no temporary file is left behind";
  EXPECT_FALSE(WriteTextFile(Disk(), dir / "missing/p.bkx", "x", &err));
}

TEST(WriteTextFileTest, PiecesMakeTheSameFileAsTheirJoin) {
  const std::string big(256 * 1024, 'b'), bigger(300 * 1024, 'c');
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"", "a", ""},
      {"head", big, "tail"},
      {big.substr(1), "xy", big},
      {bigger, bigger},
      std::vector<std::string>(5000, "item<br>\r\n"),
  };
  TempDir dir;
  dir.MakeDir("Out");
  for (const auto& pieces : cases) {
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    std::string joined, err;
    for (const std::string& piece : pieces) joined += piece;
    dir.Write("Out/index.html", "an older and longer file than some of the cases");
    ASSERT_TRUE(WriteTextFilePieces(Disk(), dir / "out/index.html", views, &err)) << err;
    EXPECT_TRUE(dir.Read("Out/index.html") == joined) << pieces.size() << " pieces";
  }
  std::string err;
  const std::string_view one[] = {"x"};
  EXPECT_FALSE(WriteTextFilePieces(Disk(), dir / "missing/index.html", one, &err));
  EXPECT_FALSE(err.empty());
}

TEST(WriteTextFileTest, AFailingWriteFailsPieceWritesToo) {
  MemoryFileSystem fs;
  fs.AddDir("/out");
  fs.FailOn(MemoryFileSystem::Op::kWrite, "/out/index.html", "No space left on device");
  const std::string_view pieces[] = {"a", "b"};
  std::string err;
  EXPECT_FALSE(WriteTextFilePieces(fs, "/out/index.html", pieces, &err));
  EXPECT_EQ(err, "No space left on device");
  EXPECT_EQ(fs.Contents("/out/index.html"), std::nullopt);
}

TEST(WriteTextFileTest, ReplaceUpdatesTheFileALinkPointsAt) {
  TempDir dir;
  dir.Write("real/p.bkx", "old");
  dir.MakeDir("Projects");
  std::filesystem::create_symlink(dir / "real/p.bkx", dir / "Projects/p.bkx");
  std::string err;
  ASSERT_TRUE(ReplaceTextFile(Disk(), dir / "Projects/p.bkx", "new", &err)) << err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Projects/p.bkx"));
  EXPECT_EQ(dir.Read("real/p.bkx"), "new");
}

// What a replace flushed, and what the file held at that moment.
struct Flush {
  bool folder = false;
  ino_t inode = 0;
  std::string file_then;
};

TEST(WriteTextFileTest, ReplaceFlushesTheNewFileThenItsFolderAfterTheRename) {
  TempDir dir;
  dir.Write("Projects/p.bkx", "old");
  dir.Write("real/q.bkx", "old");
  std::filesystem::create_symlink(dir / "real/q.bkx", dir / "Projects/q.bkx");
  const auto inode = [](const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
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
      flushes.push_back({S_ISDIR(st.st_mode), st.st_ino, dir.Read(c.real)});
      return ::fsync(fd);
    });
    std::string err;
    ASSERT_TRUE(ReplaceTextFile(*fs, dir / c.name, "new", &err)) << err;
    ASSERT_EQ(flushes.size(), 2u) << c.name;
    EXPECT_FALSE(flushes[0].folder) << "the temporary file, before the rename";
    EXPECT_EQ(flushes[0].file_then, "old");
    EXPECT_TRUE(flushes[1].folder) << c.name;
    EXPECT_EQ(flushes[1].inode, inode(dir / c.folder)) << c.name;
    EXPECT_EQ(flushes[1].file_then, "new") << "the folder, after the rename";
  }
}

TEST(WriteTextFileTest, AFolderThatCannotBeFlushedFailsTheReplace) {
  TempDir dir;
  const struct {
    int folder_error;
    bool replaced;
  } cases[] = {
      {EIO, false},
      {EINVAL, true},  // the file system cannot flush a folder: nothing to wait for
  };
  for (const auto& c : cases) {
    dir.Write("p.bkx", "old");
    const std::unique_ptr<FileSystem> fs = RealFileSystemSyncingWith([&c](int fd) {
      struct stat st {};
      ::fstat(fd, &st);
      if (!S_ISDIR(st.st_mode)) return ::fsync(fd);
      errno = c.folder_error;
      return -1;
    });
    std::string err;
    EXPECT_EQ(ReplaceTextFile(*fs, dir / "p.bkx", "new", &err), c.replaced) << c.folder_error;
    if (!c.replaced) {
      EXPECT_EQ(err, std::strerror(EIO));
    }
    EXPECT_EQ(FindFiles(Disk(), dir.path(), false, "*.tmp"), Paths{})
        << "no temporary file is left behind";
  }
}

TEST(WriteTextFileTest, ReplaceRefusesAFileTheUserMayNotWrite) {
  TempDir dir;
  dir.Write("p.bkx", "old");
  ::chmod((dir / "p.bkx").c_str(), 0444);
  ::chmod(dir.path().c_str(), 0777);  // the folder itself would allow a rename
  const auto attempt = [&dir] {
    std::string err;
    return ReplaceTextFile(Disk(), dir / "p.bkx", "new", &err);
  };
  if (::geteuid() != 0) {
    EXPECT_FALSE(attempt());
  } else {
    // Root may write anything: try as an ordinary user in a child process.
    const pid_t child = ::fork();
    if (child == 0) _exit(::setuid(65534) != 0 ? 3 : attempt() ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 3: could not become another user";
  }
  EXPECT_EQ(dir.Read("p.bkx"), "old");
}

TEST(MakeFolderTest, CreatesOneFolderAndIgnoresFailures) {
  TempDir dir;
  MakeFolder(Disk(), dir / "Input");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Input"));
  MakeFolder(Disk(), dir / "input");  // exists already, in another case
  EXPECT_FALSE(dir.Exists("input"));
  MakeFolder(Disk(), dir / "no/such/parent");
  EXPECT_FALSE(dir.Exists("no"));
}

TEST(DeleteFileTest, DeletesFilesOnly) {
  TempDir dir;
  dir.Write("Templates/A.html", "");
  dir.MakeDir("Templates/sub.html");
  EXPECT_TRUE(DeleteFile(Disk(), dir / "templates/a.html"));
  EXPECT_FALSE(dir.Exists("Templates/A.html"));
  EXPECT_FALSE(DeleteFile(Disk(), dir / "Templates/A.html"));
  std::string err;
  EXPECT_FALSE(DeleteFile(Disk(), dir / "Templates/sub.html", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(dir.Exists("Templates/sub.html"));
}

TEST(FileExistsTest, AFileThatIsNeitherHiddenNorAFolder) {
  TempDir dir;
  dir.Write("T/a.html", "");
  dir.Write("T/.hidden.html", "");
  dir.MakeDir("T/dir.html");
  EXPECT_TRUE(FileExists(Disk(), dir / "t/A.HTML"));
  EXPECT_FALSE(FileExists(Disk(), dir / "T/.hidden.html"));
  EXPECT_FALSE(FileExists(Disk(), dir / "T/dir.html"));
  EXPECT_FALSE(FileExists(Disk(), dir / "T/none.html"));
}

class FindFilesTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(FindFiles(Disk(), in, false, "*.txt"), expected);
  EXPECT_EQ(FindFiles(Disk(), in + "/", false, "*.txt"), expected);
  EXPECT_EQ(FindFiles(Disk(), in, false, "*.xyz"), Paths{});
  EXPECT_EQ(FindFiles(Disk(), dir_ / "missing", false, "*.txt"), Paths{});
}

TEST_F(FindFilesTest, FolderGivenInOtherCaseKeepsTheCallersSpelling) {
  EXPECT_EQ(FindFiles(Disk(), dir_ / "IN", false, "b.*"), Paths{dir_ / "IN/b.txt"});
}

TEST_F(FindFilesTest, RecursionAddsSubfoldersAfterTheTopFolder) {
  const std::string in = dir_ / "in";
  EXPECT_EQ(FindFiles(Disk(), in, true, "*.txt"),
            (Paths{in + "/.hidden.txt", in + "/A.TXT", in + "/b.txt", in + "/old.txt/deep.txt"}));
}

TEST_F(FindFilesTest, EveryNameOnDiskIsListedQuestionMarksIncluded) {
  dir_.Write("in/what?.txt", "");
  dir_.Write("in/w?y?.txt", "");
  EXPECT_EQ(FindFiles(Disk(), dir_ / "in", false, "w*"),
            (Paths{dir_ / "in/w?y?.txt", dir_ / "in/what?.txt"}));
}

TEST(FindFilesOnMemoryTest, AFolderThatCannotBeListedIsNamed) {
  MemoryFileSystem fs;
  fs.AddFile("/in/a.txt", "");
  fs.FailOn(MemoryFileSystem::Op::kList, "/in", "Permission denied");
  std::string err;
  EXPECT_EQ(FindFiles(fs, "/in", false, "*.txt", &err), Paths{});
  EXPECT_EQ(err, "/in/: Permission denied");
  err.clear();
  EXPECT_EQ(FindFiles(fs, "/missing", false, "*.txt", &err), Paths{});
  EXPECT_EQ(err, "") << "a missing folder is an empty one";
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
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(ListSubfoldersTest, OwnSubfoldersFirstThenEachOnesCompleteList) {
  TempDir dir;
  dir.MakeDir("A/C/F");
  dir.MakeDir("A/B/D/E");
  dir.Write("A/file", "");
  const std::string a = dir / "A";
  EXPECT_EQ(ListSubfolders(Disk(), a, true),
            (Paths{a + "/B", a + "/C", a + "/B/D", a + "/B/D/E", a + "/C/F"}));
  EXPECT_EQ(ListSubfolders(Disk(), a, false), (Paths{a + "/B", a + "/C"}));
  EXPECT_EQ(ListSubfolders(Disk(), dir / "none", true), Paths{});
}

TEST(ListSubfoldersTest, LinksAreNotFollowed) {
  TempDir dir;
  dir.MakeDir("A/B");
  std::filesystem::create_directory_symlink(dir / "A", dir / "A/B/loop");
  EXPECT_EQ(ListSubfolders(Disk(), dir / "A", true), Paths{dir / "A/B"});
}

TEST(ListSubfoldersTest, AttributeRule) {
  for (unsigned listed : {16u, 48u, 17u, 18u, 20u, 128u, 64u, 255u})
    EXPECT_TRUE(IsSubfolderAttribute(listed)) << listed;
  for (unsigned not_listed : {0u, 1u, 2u, 4u, 8u, 15u, 32u, 33u, 47u, 256u, 16u + 1024u})
    EXPECT_FALSE(IsSubfolderAttribute(not_listed)) << not_listed;
}

TEST(StartupTest, CreatesTheWorkingFoldersOnceInTheAppFolder) {
  TempDir dir;
  const Workspace workspace(Disk(), dir.path());
  EXPECT_EQ(workspace.app_folder(), dir.path() + "/");
  CreateWorkingFolders(workspace);
  CreateWorkingFolders(workspace);  // a second start changes nothing
  for (const char* name : {"Input", "Output", "ArticleTemplates", "IndexTemplates", "Projects"})
    EXPECT_TRUE(std::filesystem::is_directory(dir / name)) << name;
  EXPECT_EQ(ListSubfolders(Disk(), dir.path(), false).size(), 5u);
  EXPECT_EQ(ExecutableFolder().back(), '/');
  CreateWorkingFolders(Workspace(Disk(), "/no/such/place/"));  // nothing made there: no failure
}

TEST(StartupTest, AFolderThatCannotBeMadeIsPassedOver) {
  MemoryFileSystem fs;
  fs.AddDir("/app");
  fs.FailOn(MemoryFileSystem::Op::kMakeDir, "/app/Output");
  CreateWorkingFolders(Workspace(fs, "/app"));
  EXPECT_TRUE(fs.IsDir("/app/Input"));
  EXPECT_FALSE(fs.IsDir("/app/Output"));
  EXPECT_TRUE(fs.IsDir("/app/Projects"));
}

}  // namespace
}  // namespace bm
