// Runs on an in-memory file system that fails where told, and runs on the
// disk where the output folder is the input folder under another name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "generator/article_kinds.h"
#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

// A run's articles: both kinds in one order, without regard to case and
// then by bytes; folders and other files left out.
TEST(ArticleListingTest, ArticlesOfBothKindsComeInOneOrder) {
  MemoryFileSystem fs;
  for (const char* name :
       {"b.TXT", "a.md", "B.txt", "notes.markdown", "c.txt.bak", "A.MD", "10.txt", "9.txt"})
    fs.AddFile(std::string("/in/") + name, "Title\r\nbody");
  fs.AddDir("/in/folder.txt");
  FileError err;
  std::vector<std::string> others;
  const ArticleListing listing = ListArticles(fs, "/in", &err, &others);
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < listing.size(); ++i) names.push_back(listing.Name(i));
  EXPECT_EQ(names, (std::vector<std::string_view>{"10.txt", "9.txt", "A.MD", "a.md", "B.txt",
                                                  "b.TXT"}));
  EXPECT_TRUE(others.empty());
  EXPECT_TRUE(err.reason.empty());
  // A folder that is not there is an empty one.
  EXPECT_TRUE(ListArticles(fs, "/gone", &err, &others).empty());
  EXPECT_TRUE(err.reason.empty());
}

class MemoryRunTest : public ::testing::Test {
 protected:
  MemoryRunTest() {
    fs_.AddFile("/app/ArticleTemplates/page.html", "[%ARTICLETITLE%]");
    fs_.AddFile("/app/IndexTemplates/index.html", "%INDEXCONTENTS%");
    fs_.AddDir("/app/out");
    fs_.AddFile("/app/in/1.txt", "First\r\na");
    fs_.AddFile("/app/in/2.txt", "Second\r\nb");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
  }
  RunOutcome Run() { return CreateArticlesAndIndex(workspace_, settings_, "page.html", "index.html"); }

  MemoryFileSystem fs_;
  Workspace workspace_{fs_, "/app"};
  ProjectSettings settings_;
};

TEST_F(MemoryRunTest, AFailedIndexWriteIsNoSuccess) {
  fs_.FailOn(MemoryFileSystem::Op::kWrite, "/app/out/index.htm", ENOSPC);
  settings_.fileExtension = "htm";
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, RunStatus::kIndexWriteFailed);
  EXPECT_EQ(outcome.error,
            (FileError{FileErrorKind::kNoSpace, "/app/out/index.htm", "No space left on device"}));
  EXPECT_EQ(outcome.pagesWritten, 2);
  EXPECT_EQ(fs_.Contents("/app/out/index.htm"), std::nullopt);
}

TEST_F(MemoryRunTest, TheFirstPageFailing) {
  fs_.FailOn(MemoryFileSystem::Op::kWrite, "/app/out/first.htm");
  settings_.fileExtension = "htm";
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, RunStatus::kPageWriteFailed);
  EXPECT_EQ(outcome.error.path, "/app/out/first.htm");
  EXPECT_EQ(outcome.pagesWritten, 0);
  EXPECT_TRUE(fs_.Written().empty());
}

TEST_F(MemoryRunTest, AnUnreadableArticleIsNotedAndPassedOver) {
  fs_.FailOn(MemoryFileSystem::Op::kRead, "/app/in/1.txt", EACCES);
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 1);
  EXPECT_EQ(outcome.notes, (std::vector<RunNote>{{.kind = NoteKind::kUnreadable,
                                                  .path = "/app/in/1.txt",
                                                  .reason = "Permission denied"}}));
}

TEST_F(MemoryRunTest, AnUnreadableInputFolderIsNamed) {
  fs_.FailOn(MemoryFileSystem::Op::kList, "/app/in", EACCES);
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, RunStatus::kInputFolderUnreadable);
  EXPECT_EQ(outcome.error,
            (FileError{FileErrorKind::kNoPermission, "/app/in/", "Permission denied"}));
  EXPECT_TRUE(fs_.Written().empty());
}

// A "?" is an ordinary character in a Linux file name: such an article is
// listed and becomes a page like any other.
TEST_F(MemoryRunTest, AQuestionMarkInANameIsAnArticle) {
  fs_.AddFile("/app/in/why?.txt", "Why Not\r\nbody");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 3);
  EXPECT_EQ(fs_.Contents("/app/out/why-not.html"), "[Why Not]\r\n");
}

// The output folder reached through a link to the input folder is the
// input folder: a page never lands on an article, and the index page never
// replaces one.
TEST(SameFolderTest, AnOutputFolderThatIsTheInputFolderUnderAnotherName) {
  testing::TempDir dir;
  dir.Write("ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>");
  dir.Write("IndexTemplates/index.html", "%INDEXCONTENTS%");
  dir.Write("s/notes.txt", "Notes\r\nthe article itself");
  ASSERT_EQ(::symlink((dir / "s").c_str(), (dir / "l").c_str()), 0);
  ProjectSettings settings;
  settings.inputFolder = dir / "s";
  settings.outputFolder = dir / "l";
  settings.fileExtension = "txt";
  const Workspace workspace(RealFileSystem(), dir.path());
  const RunOutcome outcome = CreateArticlesAndIndex(workspace, settings, "page.html", "index.html");
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.notes, (std::vector<RunNote>{{NoteKind::kPageRenamed, dir / "s/notes.txt",
                                                   "notes-2.txt", "notes.txt"}}));
  EXPECT_EQ(dir.Read("s/notes.txt"), "Notes\r\nthe article itself");
  EXPECT_EQ(dir.Read("s/notes-2.txt"), "<h1>Notes</h1>\r\n");

  dir.Write("s/index.txt", "Home\r\nan article named as the index page");
  settings.inputFolder = dir / "s/../s";
  const RunOutcome stopped =
      CreateArticlesAndIndex(workspace, settings, "page.html", "index.html");
  EXPECT_EQ(stopped.status, RunStatus::kIndexWouldReplaceArticle);
  EXPECT_EQ(dir.Read("s/index.txt"), "Home\r\nan article named as the index page");
}

}  // namespace
}  // namespace bm
