/*
 * Tests the template library against a real temporary folder. TemplateLibraryTest builds a
 * Workspace over TempDir, and each test writes files with dir_ before calling the functions. The
 * tests cover the list filter and its case-blind order, folders found in any case, New's naming
 * rule, the names refused, locating a template that exists in another case, deleting, and telling
 * a created file from a replaced one.
 */
#include "library/template_library.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

using testing::TempDir;

class TemplateLibraryTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Members are set up in declaration order, so dir_ already has its path when workspace_ is
  // built.
  Workspace workspace_{RealFileSystem(), dir_.path()};
};

TEST_F(TemplateLibraryTest, ListsShowMatchingFilesSortedWithoutRegardToCase) {
  // Written in an order that is neither sorted nor case-sorted.
  for (const char* name : {"zeta.html", "Beta.htm", "alpha.HTML", "Gamma.ht", "delta.htmlx"})
    dir_.Write(std::string("ArticleTemplates/") + name, "x");
  // Not templates: other extensions, a folder that matches the pattern, files
  // inside a subfolder, and a name with "ht" elsewhere.
  dir_.Write("ArticleTemplates/notes.txt", "x");
  // No ".ht" follows a dot in "html", so the pattern skips it.
  dir_.Write("ArticleTemplates/html", "x");
  // ".xhtml" has "x" between the dot and "ht", so it does not match.
  dir_.Write("ArticleTemplates/page.xhtml", "x");
  // A folder whose name matches the pattern is still left out of the list.
  dir_.MakeDir("ArticleTemplates/old.html");
  dir_.Write("ArticleTemplates/sub/inner.html", "x");
  dir_.Write("IndexTemplates/Index.htm", "x");

  // Case-blind order puts "alpha.HTML" first; bytewise order would put "Beta.htm" and "Gamma.ht"
  // before every lower-case name.
  EXPECT_EQ(ListTemplateNames(workspace_, TemplateKind::kArticle),
            (std::vector<std::string>{"alpha.HTML", "Beta.htm", "delta.htmlx", "Gamma.ht",
                                      "zeta.html"}));
  EXPECT_EQ(ListTemplateNames(workspace_, TemplateKind::kIndex), std::vector<std::string>{"Index.htm"});
}

TEST_F(TemplateLibraryTest, FolderInAnyCaseAndMissingFolder) {
  // Only a lower-case folder exists on disk, and the article list still finds it; the index folder
  // is missing and gives an empty list.
  dir_.Write("articletemplates/a.html", "x");  // lower-case folder on disk
  EXPECT_EQ(ListTemplateNames(workspace_, TemplateKind::kArticle), std::vector<std::string>{"a.html"});
  EXPECT_TRUE(ListTemplateNames(workspace_, TemplateKind::kIndex).empty());
}

TEST_F(TemplateLibraryTest, ListOrderIsTheSameWhateverTheCase) {
  // Names equal without regard to case always stand in one order.
  dir_.Write("IndexTemplates/b.html", "x");
  dir_.Write("IndexTemplates/B.html", "x");
  dir_.Write("IndexTemplates/a.html", "x");
  // Names equal without regard to case still get a fixed order: the expected list puts "B.html"
  // before "b.html".
  EXPECT_EQ(ListTemplateNames(workspace_, TemplateKind::kIndex),
            (std::vector<std::string>{"a.html", "B.html", "b.html"}));
}

TEST(NewTemplateFileNameTest, AddsHtmlOnlyWithoutADot) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"plain", "plain.html"},
      {"page.htm", "page.htm"},
      {"notes.txt", "notes.txt"},
      {"   ", "   .html"},          // spaces only are a name
      {" spaced name ", " spaced name .html"},
      {"trailing.", "trailing."},  // a dot anywhere keeps the name as typed
      {".hidden", ".hidden"},
      {"Caf\xe9", "Caf\xe9.html"},  // bytes pass through
  };
  // Each row is the typed text and the file name New must make of it.
  for (const auto& c : cases) EXPECT_EQ(NewTemplateFileName(c.typed), c.name) << c.typed;
}

TEST(TemplateNameProblemTest, RefusesNamesThatLeaveTheFolder) {
  const struct {
    std::string name;
    bool usable;
  } cases[] = {
      {"plain.html", true},
      {"   .html", true},
      {"a..b.html", true},
      {"...", true},
      {".", false},
      {"..", false},
      {"../escape.html", false},
      {"sub/page.html", false},
      {"back\\slash.html", false},
      {"/abs.html", false},
      {std::string("nul\0.html", 9), false},
  };
  for (const auto& c : cases) {
    const std::string problem = TemplateNameProblem(c.name);
    // PrintToString shows the name with the NUL visible, so a failing case can be told apart.
    EXPECT_EQ(problem.empty(), c.usable) << ::testing::PrintToString(c.name) << ": " << problem;
  }
}

TEST_F(TemplateLibraryTest, LocateFindsTheExistingFileInAnyCase) {
  dir_.Write("ArticleTemplates/Plain.html", "x");
  // A hidden file and a folder named like a template must not count as existing.
  dir_.Write("ArticleTemplates/.secret.html", "x");
  dir_.MakeDir("ArticleTemplates/folder.html");
  // The expected folder as spelled on disk, against which found paths are compared.
  const std::string folder = dir_ / "ArticleTemplates/";

  const struct {
    const char* name;
    bool exists;
    std::string path;
  } cases[] = {
      {"Plain.html", true, folder + "Plain.html"},
      {"plain.HTML", true, folder + "Plain.html"},  // the existing file, not a second one
      {"new.html", false, TemplatePath(workspace_, TemplateKind::kArticle, "new.html")},
      {".secret.html", false, TemplatePath(workspace_, TemplateKind::kArticle, ".secret.html")},  // hidden
      {"folder.html", false, TemplatePath(workspace_, TemplateKind::kArticle, "folder.html")},
  };
  for (const auto& c : cases) {
    const TemplateLocation location = LocateTemplate(workspace_, TemplateKind::kArticle, c.name);
    EXPECT_EQ(location.exists, c.exists) << c.name;
    EXPECT_EQ(location.path, c.path) << c.name;
  }
  // The other kind's folder is a different place.
  EXPECT_FALSE(LocateTemplate(workspace_, TemplateKind::kIndex, "Plain.html").exists);
}

TEST_F(TemplateLibraryTest, DeleteRemovesTheFileOrSaysWhy) {
  dir_.Write("IndexTemplates/gone.html", "x");
  dir_.Write("IndexTemplates/keep.html", "x");
  FileError err;
  EXPECT_TRUE(DeleteTemplate(workspace_, TemplateKind::kIndex, "gone.html", &err)) << err.reason;
  EXPECT_FALSE(dir_.Exists("IndexTemplates/gone.html"));
  EXPECT_TRUE(dir_.Exists("IndexTemplates/keep.html"));

  // A second delete of the same name fails with kNotFound.
  EXPECT_FALSE(DeleteTemplate(workspace_, TemplateKind::kIndex, "gone.html", &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);

  dir_.MakeDir("IndexTemplates/folder.html");
  // A folder with a template's name is refused with the system's "Is a directory" and stays on
  // disk.
  EXPECT_FALSE(DeleteTemplate(workspace_, TemplateKind::kIndex, "folder.html", &err));
  EXPECT_EQ(err.reason, "Is a directory");
  EXPECT_TRUE(dir_.Exists("IndexTemplates/folder.html"));
}

TEST_F(TemplateLibraryTest, SaveTellsANewFileFromAReplacedOne) {
  dir_.Write("ArticleTemplates/Old.html", "old");
  FileWrite done;
  FileError err;
  // The folder in any letter case; the file's own name as given.
  ASSERT_TRUE(SaveTemplate(workspace_, dir_ / "articletemplates/Old.html", "new", &done, &err))
      << err.reason;
  // The folder was given in lower case but resolved, and the existing "Old.html" was replaced.
  EXPECT_EQ(done, FileWrite::kReplaced);
  EXPECT_EQ(dir_.Read("ArticleTemplates/Old.html"), "new");
  ASSERT_TRUE(SaveTemplate(workspace_, dir_ / "ArticleTemplates/fresh.html", "", &done, &err));
  EXPECT_EQ(done, FileWrite::kCreated);
  // No folder to resolve, so the save fails with kNotFound.
  EXPECT_FALSE(SaveTemplate(workspace_, dir_ / "NoSuchFolder/x.html", "x", &done, &err));
  EXPECT_EQ(err.kind, FileErrorKind::kNotFound);
}

}  // namespace
}  // namespace bm
