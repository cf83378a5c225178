#include "workspace/app_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace bm {
namespace {

using testing::TempDir;

// The real file system, with every call that changes something recorded.
class RecordingFileSystem : public FileSystemWrapper {
 public:
  RecordingFileSystem() : FileSystemWrapper(RealFileSystem()) {}

  bool MakeDir(const std::string& path) override {
    changed.push_back("mkdir " + path);
    return target_.MakeDir(path);
  }
  bool WriteFile(const std::string& path, std::string_view contents, std::string* err) override {
    changed.push_back("write " + path);
    return target_.WriteFile(path, contents, err);
  }
  bool ReplaceFile(const std::string& path, std::string_view contents,
                   std::string* err) override {
    changed.push_back("replace " + path);
    return target_.ReplaceFile(path, contents, err);
  }
  bool RemoveFile(const std::string& path, std::string* err) override {
    changed.push_back("remove " + path);
    return target_.RemoveFile(path, err);
  }

  std::vector<std::string> changed;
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
  AppLocationTest() { dir_.MakeDir("home"); }

  std::string ProgramFolder() const { return dir_ / "prefix/bin/"; }
  std::string Examples() const { return InstalledExamplesFolder(ProgramFolder()); }

  // Puts the example site where an install puts it: two article templates,
  // one index template, one article.
  void Install() {
    dir_.MakeDir("prefix/bin");
    const std::string examples = Examples();
    const std::string relative = examples.substr(dir_.path().size() + 1);
    dir_.Write(relative + "ArticleTemplates/classic.html", "<p>%ARTICLETEXT%</p>");
    dir_.Write(relative + "ArticleTemplates/journal.html", "<div>%ARTICLETITLE%</div>");
    dir_.Write(relative + "IndexTemplates/classic-index.html", "<ul>%INDEXCONTENTS%</ul>");
    dir_.Write(relative + "Input/tea.txt", "Tea\r\nBrewed.\r\n");
  }

  AppLocationInputs Inputs() const { return {ProgramFolder(), "", dir_ / "home"}; }
  std::string DataFolder() const { return dir_ / "home/.local/share/brindlemark/"; }

  TempDir dir_;
  RecordingFileSystem fs_;
};

TEST_F(AppLocationTest, BuildFolderKeepsTheFoldersBesideTheExecutable) {
  dir_.MakeDir("prefix/bin");
  EXPECT_EQ(LocateAppFolder(fs_, Inputs()).folder, ProgramFolder());
  EXPECT_FALSE(LocateAppFolder(fs_, Inputs()).installed());
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), dir_ / "xdg", dir_ / "home"}), ProgramFolder());
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), "", ""}), ProgramFolder());
  EXPECT_TRUE(fs_.changed.empty()) << ::testing::PrintToString(fs_.changed);

  // Only a folder of that name makes an installed copy.
  const std::string relative = Examples().substr(dir_.path().size() + 1);
  dir_.Write(relative.substr(0, relative.size() - 1), "not a folder");
  EXPECT_EQ(PrepareAppFolder(fs_, Inputs()), ProgramFolder());
  EXPECT_TRUE(fs_.changed.empty()) << ::testing::PrintToString(fs_.changed);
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
  EXPECT_TRUE(fs_.changed.empty()) << ::testing::PrintToString(fs_.changed);

  // With no folder to use, nothing is written anywhere.
  EXPECT_EQ(PrepareAppFolder(fs_, {ProgramFolder(), "", ""}), "");
  EXPECT_TRUE(fs_.changed.empty()) << ::testing::PrintToString(fs_.changed);
}

TEST_F(AppLocationTest, FirstStartCreatesAndSeedsTheDataFolderOnly) {
  Install();
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());

  // The folder and its missing parents were made, and the examples copied.
  EXPECT_TRUE(dir_.Exists("home/.local/share/brindlemark"));
  const std::string data = "home/.local/share/brindlemark/";
  EXPECT_EQ(dir_.Read(data + "ArticleTemplates/classic.html"), "<p>%ARTICLETEXT%</p>");
  EXPECT_EQ(dir_.Read(data + "ArticleTemplates/journal.html"), "<div>%ARTICLETITLE%</div>");
  EXPECT_EQ(dir_.Read(data + "IndexTemplates/classic-index.html"), "<ul>%INDEXCONTENTS%</ul>");
  EXPECT_EQ(dir_.Read(data + "Input/tea.txt"), "Tea\r\nBrewed.\r\n");

  // Nothing was written beside the executable: every change is in the home folder.
  ASSERT_FALSE(fs_.changed.empty());
  for (const std::string& change : fs_.changed) {
    const std::string path = change.substr(change.find(' ') + 1);
    EXPECT_EQ(path.rfind(dir_ / "home/", 0), 0u) << change;
  }

  // The next start finds everything in place and changes nothing.
  fs_.changed.clear();
  EXPECT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());
  EXPECT_TRUE(fs_.changed.empty()) << ::testing::PrintToString(fs_.changed);
}

TEST_F(AppLocationTest, SeedsOnlyFoldersThatHoldNothing) {
  Install();
  const std::string data = "home/.local/share/brindlemark/";
  dir_.Write(data + "ArticleTemplates/mine.html", "mine");  // the user's own template
  dir_.Write(data + "indextemplates/.keep", "");            // a hidden file is something too
  dir_.MakeDir(data + "input");                             // empty, in another letter case
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());

  EXPECT_EQ(dir_.Read(data + "ArticleTemplates/mine.html"), "mine");
  EXPECT_FALSE(dir_.Exists(data + "ArticleTemplates/classic.html"));
  EXPECT_FALSE(dir_.Exists(data + "indextemplates/classic-index.html"));
  EXPECT_FALSE(dir_.Exists(data + "IndexTemplates"));
  EXPECT_EQ(dir_.Read(data + "input/tea.txt"), "Tea\r\nBrewed.\r\n");
  EXPECT_FALSE(dir_.Exists(data + "Input"));
  EXPECT_EQ(fs_.changed, std::vector<std::string>{"write " + DataFolder() + "input/tea.txt"});
}

TEST_F(AppLocationTest, APlainFileInAFolderPlaceIsLeftAlone) {
  Install();
  const std::string data = "home/.local/share/brindlemark/";
  dir_.Write(data + "Input", "a file where the folder would be");
  ASSERT_EQ(PrepareAppFolder(fs_, Inputs()), DataFolder());
  EXPECT_EQ(dir_.Read(data + "Input"), "a file where the folder would be");
  EXPECT_EQ(dir_.Read(data + "ArticleTemplates/classic.html"), "<p>%ARTICLETEXT%</p>");
}

TEST(MakeFoldersTest, MakesEveryMissingFolderAboveAndReportsTheOutcome) {
  TempDir dir;
  RecordingFileSystem fs;
  EXPECT_TRUE(MakeFolders(fs, dir / "a/b/c/"));
  EXPECT_TRUE(dir.Exists("a/b/c"));
  EXPECT_EQ(fs.changed, (std::vector<std::string>{"mkdir " + (dir / "a"), "mkdir " + (dir / "a/b"),
                                                  "mkdir " + (dir / "a/b/c")}));
  fs.changed.clear();
  EXPECT_TRUE(MakeFolders(fs, dir / "a/b/c"));
  EXPECT_TRUE(fs.changed.empty());

  dir.Write("file", "x");
  EXPECT_FALSE(MakeFolders(fs, dir / "file/below"));
  EXPECT_FALSE(MakeFolders(fs, dir / "file"));
}

}  // namespace
}  // namespace bm
