#include "workspace/app_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/memory_file_system.h"

namespace bm {
namespace {


// Every change a file system was asked for: folders made, then files written
// and removed.
std::vector<std::string> Changes(const MemoryFileSystem& fs) {
  std::vector<std::string> changes;
  for (const std::string& path : fs.Made()) changes.push_back("mkdir " + path);
  for (const std::string& path : fs.Written()) changes.push_back("write " + path);
  for (const std::string& path : fs.Removed()) changes.push_back("remove " + path);
  return changes;
}

// The tests' folders, in memory.
struct Root {
  std::string path() const { return "/t"; }
  std::string operator/(std::string_view relative) const { return "/t/" + std::string(relative); }
};

TEST(InstalledExamplesFolderTest, FollowsTheDataFolderFromTheProgramFolder) {
  const struct {
    const char* executable_folder;
    const char* data_from_program;
    const char* examples;
  } cases[] = {
      {"/usr/bin/", "../share", "/usr/share/brindlemark/examples/"},
      {"/usr/bin", "../share", "/usr/share/brindlemark/examples/"},
      {"/opt/bm/bin//", "./../share/", "/opt/bm/share/brindlemark/examples/"},
      {"/usr/local/games/bin/", "../../share", "/usr/local/share/brindlemark/examples/"},
      {"/bin/", "../../../share", "/share/brindlemark/examples/"},  // no higher than the root
      {"/usr/bin/", "/srv/data", "/srv/data/brindlemark/examples/"},
      {"bin", "../share", "share/brindlemark/examples/"},
      {".", "../share", "../share/brindlemark/examples/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstalledExamplesFolder(c.executable_folder, c.data_from_program), c.examples)
        << c.executable_folder << " + " << c.data_from_program;
  }
}

// A copy of the program laid out under a temporary folder: its executable
// folder "prefix/bin/", and a home folder "home/" with no data folder yet.
class AppLocationTest : public ::testing::Test {
 protected:
  AppLocationTest() { fs_.AddDir(dir_ / "home"); }

  std::string ProgramFolder() const { return dir_ / "prefix/bin/"; }
  std::string Examples() const { return InstalledExamplesFolder(ProgramFolder()); }

  // Puts the example site where an install puts it: two article templates,
  // one index template, one article.
  void Install() {
    fs_.AddDir(dir_ / "prefix/bin");
    const std::string examples = Examples();
    const std::string relative = examples.substr(dir_.path().size() + 1);
    fs_.AddFile(dir_ / relative + "ArticleTemplates/classic.html", "<p>%ARTICLETEXT%</p>");
    fs_.AddFile(dir_ / relative + "ArticleTemplates/journal.html", "<div>%ARTICLETITLE%</div>");
    fs_.AddFile(dir_ / relative + "IndexTemplates/classic-index.html", "<ul>%INDEXCONTENTS%</ul>");
    fs_.AddFile(dir_ / relative + "Input/tea.txt", "Tea\r\nBrewed.\r\n");
  }

  AppLocationInputs Inputs() const { return {ProgramFolder(), "", dir_ / "home"}; }
  std::string DataFolder() const { return dir_ / "home/.local/share/brindlemark/"; }

  Root dir_;
  MemoryFileSystem fs_;
};

TEST_F(AppLocationTest, BuildFolderKeepsTheFoldersBesideTheExecutable) {
  fs_.AddDir(dir_ / "prefix/bin");
  EXPECT_EQ(LocateAppFolder(fs_, Inputs()).folder, ProgramFolder());
  EXPECT_FALSE(LocateAppFolder(fs_, Inputs()).installed());
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), dir_ / "xdg", dir_ / "home"}), ProgramFolder());
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), "", ""}), ProgramFolder());
  EXPECT_TRUE(Changes(fs_).empty()) << ::testing::PrintToString(Changes(fs_));

  // Only a folder of that name makes an installed copy.
  const std::string relative = Examples().substr(dir_.path().size() + 1);
  fs_.AddFile(dir_ / relative.substr(0, relative.size() - 1), "not a folder");
  EXPECT_EQ(PrepareAppFolder(fs_, Inputs()), ProgramFolder());
  EXPECT_TRUE(Changes(fs_).empty()) << ::testing::PrintToString(Changes(fs_));
}

TEST_F(AppLocationTest, InstalledCopyUsesTheUserDataFolder) {
  Install();
  const struct {
    const char* name;
    std::string xdg_data_home;
    std::string home;
    std::string folder;
  } cases[] = {
      {"XDG_DATA_HOME", dir_ / "xdg", dir_ / "home", dir_ / "xdg/brindlemark/"},
      {"XDG_DATA_HOME with a trailing /", dir_ / "xdg/", "", dir_ / "xdg/brindlemark/"},
      {"XDG_DATA_HOME unset", "", dir_ / "home", DataFolder()},
      {"relative XDG_DATA_HOME ignored", "data", dir_ / "home", DataFolder()},
      {"no home folder", "", "", ""},
      {"relative home folder", "", "home", ""},
  };
  for (const auto& c : cases) {
    const AppLocation location =
        LocateAppFolder(fs_, {ProgramFolder(), c.xdg_data_home, c.home});
    EXPECT_EQ(location.folder, c.folder) << c.name;
    EXPECT_EQ(location.examples, Examples()) << c.name;
  }
  EXPECT_TRUE(Changes(fs_).empty()) << ::testing::PrintToString(Changes(fs_));

  // With no folder to use, nothing is written anywhere.
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), "", ""}), "");
  EXPECT_TRUE(Changes(fs_).empty()) << ::testing::PrintToString(Changes(fs_));
}

TEST_F(AppLocationTest, FirstStartCreatesAndSeedsTheDataFolderOnly) {
  Install();
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());

  // The folder and its missing parents were made, and the examples copied.
  EXPECT_NE(fs_.Stat(dir_ / "home/.local/share/brindlemark").kind, FileKind::kMissing);
  const std::string data = "home/.local/share/brindlemark/";
  EXPECT_EQ(fs_.Contents(dir_ / data + "ArticleTemplates/classic.html").value_or("<missing>"), "<p>%ARTICLETEXT%</p>");
  EXPECT_EQ(fs_.Contents(dir_ / data + "ArticleTemplates/journal.html").value_or("<missing>"), "<div>%ARTICLETITLE%</div>");
  EXPECT_EQ(fs_.Contents(dir_ / data + "IndexTemplates/classic-index.html").value_or("<missing>"), "<ul>%INDEXCONTENTS%</ul>");
  EXPECT_EQ(fs_.Contents(dir_ / data + "Input/tea.txt").value_or("<missing>"), "Tea\r\nBrewed.\r\n");

  // Nothing was written beside the executable: every change is in the home folder.
  ASSERT_FALSE(Changes(fs_).empty());
  for (const std::string& change : Changes(fs_)) {
    const std::string path = change.substr(change.find(' ') + 1);
    EXPECT_EQ(path.rfind(dir_ / "home/", 0), 0u) << change;
  }

  // The next start finds everything in place and changes nothing.
  fs_.ForgetRecords();
  EXPECT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());
  EXPECT_TRUE(Changes(fs_).empty()) << ::testing::PrintToString(Changes(fs_));
}

// An installed copy whose data folder cannot be made says which and why,
// instead of starting on an application folder that is not there.
TEST_F(AppLocationTest, ADataFolderThatCannotBeMadeIsNamedWithWhy) {
  Install();
  fs_.SetReadOnly(dir_ / "home");
  FileError error;
  EXPECT_EQ(PrepareAppFolder(fs_, Inputs(), &error), "");
  EXPECT_EQ(error.kind, FileErrorKind::kNoPermission);
  EXPECT_EQ(error.path, dir_ / "home/.local");
  EXPECT_EQ(error.reason, "Permission denied");
}

TEST_F(AppLocationTest, SeedsOnlyFoldersThatHoldNothing) {
  Install();
  const std::string data = "home/.local/share/brindlemark/";
  fs_.AddFile(dir_ / data + "ArticleTemplates/mine.html", "mine");  // the user's own template
  fs_.AddFile(dir_ / data + "indextemplates/.keep", "");            // a hidden file is something too
  fs_.AddDir(dir_ / data + "input");                             // empty, in another letter case
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());

  EXPECT_EQ(fs_.Contents(dir_ / data + "ArticleTemplates/mine.html").value_or("<missing>"), "mine");
  EXPECT_EQ(fs_.Stat(dir_ / data + "ArticleTemplates/classic.html").kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat(dir_ / data + "indextemplates/classic-index.html").kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat(dir_ / data + "IndexTemplates").kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Contents(dir_ / data + "input/tea.txt").value_or("<missing>"), "Tea\r\nBrewed.\r\n");
  EXPECT_EQ(fs_.Stat(dir_ / data + "Input").kind, FileKind::kMissing);
  EXPECT_EQ(Changes(fs_), std::vector<std::string>{"write " + DataFolder() + "input/tea.txt"});
}

TEST_F(AppLocationTest, APlainFileInAFolderPlaceIsLeftAlone) {
  Install();
  const std::string data = "home/.local/share/brindlemark/";
  fs_.AddFile(dir_ / data + "Input", "a file where the folder would be");
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());
  EXPECT_EQ(fs_.Contents(dir_ / data + "Input").value_or("<missing>"), "a file where the folder would be");
  EXPECT_EQ(fs_.Contents(dir_ / data + "ArticleTemplates/classic.html").value_or("<missing>"), "<p>%ARTICLETEXT%</p>");
}

TEST(MakeFoldersTest, MakesEveryMissingFolderAboveAndReportsTheOutcome) {
  MemoryFileSystem fs;
  fs.AddDir("/t");
  EXPECT_TRUE(MakeFolders(fs, "/t/a/b/c/"));
  EXPECT_TRUE(fs.IsDir("/t/a/b/c"));
  EXPECT_EQ(Changes(fs), (std::vector<std::string>{"mkdir /t/a", "mkdir /t/a/b", "mkdir /t/a/b/c"}));
  fs.ForgetRecords();
  EXPECT_TRUE(MakeFolders(fs, "/t/a/b/c"));
  EXPECT_TRUE(Changes(fs).empty());

  fs.AddFile("/t/file", "x");
  EXPECT_FALSE(MakeFolders(fs, "/t/file/below"));
  EXPECT_FALSE(MakeFolders(fs, "/t/file"));
}

}  // namespace
}  // namespace bm
