/*
 * Tests LoadProject and SaveProject on the in-memory file system of MemoryAppTest. The tests cover
 * a save and load round trip, template names written after the twelve setting lines winning over
 * positions, and load failures reporting a line or kProjectFileUnreadable. They also check that a
 * failed or refused save leaves the disk as it was.
 */
#include "library/project_store.h"

#include <gtest/gtest.h>

#include "tests/memory_app_fixture.h"

namespace bm {
namespace {

using ProjectStoreTest = testing::MemoryAppTest;

TEST_F(ProjectStoreTest, SavedProjectsLoadWithTheirTemplates) {
  ProjectSettings settings = NewProjectSettings(workspace_.app_folder(), 2, 1, 3);
  settings.articleTemplate = 1;
  settings.homePageUrl = "http://example.com/";
  ASSERT_EQ(SaveProject(workspace_, "/app/Projects/site.bkx", settings), std::nullopt);
  // A new project's options follow the (empty) template names.
  EXPECT_EQ(fs_.Contents("/app/Projects/site.bkx"),
            FormatProjectFile(settings) + "\r\n\r\nFeedAndSitemap=True\r\n");

  // The path differs in letter case from the one saved, and the load still finds the file.
  const auto loaded = LoadProject(workspace_, "/app/projects/SITE.bkx");
  ASSERT_TRUE(std::holds_alternative<LoadedProject>(loaded));
  const LoadedProject& project = std::get<LoadedProject>(loaded);
  EXPECT_EQ(project.settings, settings);
  // Position 1 resolves through the sorted article list to "b.html".
  EXPECT_EQ(project.articleTemplate, "b.html") << "positions count in the sorted list";
  EXPECT_EQ(project.indexTemplate, "index.html");

  // -1 chooses no index template, and the load gives nullopt for it.
  settings.indexTemplate = -1;
  ASSERT_EQ(SaveProject(workspace_, "/app/Projects/site.bkx", settings), std::nullopt);
  EXPECT_EQ(std::get<LoadedProject>(LoadProject(workspace_, "/app/Projects/site.bkx")).indexTemplate,
            std::nullopt);
}

// Lines 13 and 14 choose the templates by name, wherever they now stand;
// without them the positions choose. A named template that is gone chooses
// none, and is named, even when its position is outside the list.
TEST_F(ProjectStoreTest, TemplatesNamedOnLines13And14WinOverPositions) {
  ProjectSettings settings = NewProjectSettings(workspace_.app_folder(), 2, 1, 0);
  settings.articleTemplate = 1;  // b.html
  ASSERT_EQ(SaveProject(workspace_, "/app/Projects/site.bkx", settings, {"b.html", "index.html"}),
            std::nullopt);
  // Only the twelve setting lines, without template names, so later files can be built from it.
  const std::string twelve = FormatProjectFile(settings);
  EXPECT_EQ(fs_.Contents("/app/Projects/site.bkx"),
            twelve + "b.html\r\nindex.html\r\nFeedAndSitemap=True\r\n");

  // Two templates added before the chosen ones.
  fs_.AddFile("/app/ArticleTemplates/0.html", "");
  // "0.html" and "1.html" sort before "b.html", moving it from position 1 to 3; site.bkx names it,
  // so it stays chosen and its position follows.
  fs_.AddFile("/app/ArticleTemplates/1.html", "");
  fs_.AddFile("/app/IndexTemplates/0.html", "");
  fs_.AddFile("/app/Projects/twelve.bkx", twelve);
  // "deleted.html" matches nothing and is reported missing. "INDEX.HTML" matches "index.html" only
  // case-blind, so the second, case-blind pass is what finds it.
  fs_.AddFile("/app/Projects/gone.bkx", twelve + "deleted.html\r\nINDEX.HTML\r\n");
  std::string far = " 9 \r\n 7 " + twelve.substr(twelve.find("\r\n", 5));
  fs_.AddFile("/app/Projects/far.bkx", far + "classic.html\r\nplain.html\r\n");
  // Each row gives a file, the article position expected after loading, both template names, and
  // the names reported missing.
  const struct {
    const char* file;
    int article;
    std::optional<std::string> article_name;
    std::optional<std::string> index_name;
    TemplateNames missing;
  } cases[] = {
      {"site.bkx", 3, "b.html", "index.html", {}},
      // positions, as a twelve-line file always did
      {"twelve.bkx", 1, "1.html", "0.html", {}},
      // the name gone: no template, the name said; case-blind
      {"gone.bkx", -1, std::nullopt, "index.html", {"deleted.html", ""}},
      // both gone and their positions outside the lists: the names, not the lines
      {"far.bkx", -1, std::nullopt, std::nullopt, {"classic.html", "plain.html"}},
  };
  for (const auto& c : cases) {
    const auto loaded = LoadProject(workspace_, std::string("/app/Projects/") + c.file);
    ASSERT_TRUE(std::holds_alternative<LoadedProject>(loaded)) << c.file;
    const LoadedProject& project = std::get<LoadedProject>(loaded);
    EXPECT_EQ(project.settings.articleTemplate, c.article) << c.file;
    EXPECT_EQ(project.articleTemplate, c.article_name) << c.file;
    EXPECT_EQ(project.indexTemplate, c.index_name) << c.file;
    // TemplateNames is compared field by field, so a failure shows which kind differs.
    EXPECT_EQ(project.missing.article, c.missing.article) << c.file;
    EXPECT_EQ(project.missing.index, c.missing.index) << c.file;
  }
}

TEST_F(ProjectStoreTest, LoadFailuresNameTheLineOrTheFile) {
  fs_.AddFile("/app/Projects/far.bkx", " 5 \r\n");
  // Reads of this path fail with EACCES although the file exists.
  fs_.FailOn(MemoryFileSystem::Op::kRead, "/app/Projects/locked.bkx", EACCES);
  fs_.AddFile("/app/Projects/locked.bkx", "");

  fs_.AddFile("/app/Projects/damaged.bkx", " 0 \r\n 0 \r\n/in\r\n/out\r\n\x1B[31m1\x07\r\n");
  const auto damaged = LoadProject(workspace_, "/app/Projects/damaged.bkx");
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(damaged));
  EXPECT_EQ(std::get<ProjectFileError>(damaged).reason,
            "alphabetize must be 0 or 1, not \"\\x1B[31m1\\x07\"");

  const auto far = LoadProject(workspace_, "/app/Projects/far.bkx");
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(far));
  EXPECT_EQ(std::get<ProjectFileError>(far).line, 1);
  EXPECT_EQ(std::get<ProjectFileError>(far).reason,
            "article template position 5 is outside the list of 2 article templates");

  // A read that fails and a file that is not there both report line kProjectFileUnreadable.
  for (const char* path : {"/app/Projects/locked.bkx", "/app/Projects/missing.bkx"}) {
    const auto unreadable = LoadProject(workspace_, path);
    ASSERT_TRUE(std::holds_alternative<ProjectFileError>(unreadable)) << path;
    EXPECT_EQ(std::get<ProjectFileError>(unreadable).line, kProjectFileUnreadable) << path;
  }
}

TEST_F(ProjectStoreTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  fs_.AddFile("/app/Projects/site.bkx", "old");
  // The rename over the old file fails with ENOSPC, so the new text never replaces "old".
  fs_.FailOn(MemoryFileSystem::Op::kRename, "/app/Projects/site.bkx", ENOSPC);
  const ProjectSettings settings = NewProjectSettings(workspace_.app_folder(), 2, 1, 0);
  const std::optional<ProjectSaveError> error =
      SaveProject(workspace_, "/app/Projects/site.bkx", settings);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, "No space left on device");
  EXPECT_EQ(fs_.Contents("/app/Projects/site.bkx"), "old");

  ProjectSettings broken = settings;
  // The newline would not read back as one line, so UnstorableSetting refuses it before any file
  // is made.
  broken.homePageUrl = "http://a/\nb";
  const std::optional<ProjectSaveError> unstorable =
      SaveProject(workspace_, "/app/Projects/new.bkx", broken);
  ASSERT_TRUE(unstorable);
  EXPECT_EQ(unstorable->setting, "home page URL");
  EXPECT_EQ(fs_.Contents("/app/Projects/new.bkx"), std::nullopt) << "nothing is written";
}

}  // namespace
}  // namespace bm
