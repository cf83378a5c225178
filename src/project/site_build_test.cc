#include "project/site_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace bm {
namespace {

using testing::TempDir;

// A build changes the site when it writes a page whose bytes differ, and
// only then (an article saved again with the same text changes nothing);
// builds go by the record of the last one; a build that stops says why.
TEST(SiteBuildTest, ChangedOnlyWhenAPageIsWrittenAndAStopSaysWhy) {
  TempDir dir;
  dir.Write("app/articletemplates/a.html", "<p>%ARTICLETEXT%</p>");
  dir.Write("app/indextemplates/i.html", "%INDEXCONTENTS%");
  dir.Write("in/one.txt", "One\nFirst text\n");
  dir.MakeDir("out");
  const Workspace workspace(RealFileSystem(), dir / "app", dir / "records");
  ProjectSettings settings;
  settings.inputFolder = dir / "in";
  settings.outputFolder = dir / "out";
  const auto build = [&] { return BuildSite(workspace, settings, "a.html", "i.html"); };

  const SiteBuild first = build();
  EXPECT_TRUE(first.outcome.completed());
  EXPECT_TRUE(first.changed);
  EXPECT_EQ(first.error, "");
  EXPECT_FALSE(build().changed) << "the same pages again";

  dir.Write("in/one.txt", "One\nSecond text\n");
  const SiteBuild edited = build();
  EXPECT_TRUE(edited.changed);
  EXPECT_EQ(edited.outcome.filesChanged, 1) << "its page alone: the index shows none of its text";
  EXPECT_FALSE(build().changed);

  dir.Write("in/one.txt", "One\nSecond text\n");
  EXPECT_FALSE(build().changed) << "saved again as it was";

  std::filesystem::remove(dir / "out/index.html");
  EXPECT_TRUE(build().changed) << "a page put back";

  std::filesystem::remove(dir / "app/articletemplates/a.html");
  const SiteBuild stopped = build();
  EXPECT_FALSE(stopped.outcome.completed());
  EXPECT_FALSE(stopped.changed);
  EXPECT_NE(stopped.error, "");
}

// The preview swaps copied stylesheets and pictures in place only when the
// copies are all the run changed: the run counts them among its changed
// files, and anything beyond them (a page, a file removed) is a reload.
TEST(SiteBuildTest, APreviewIsToldWhetherTheCopiesAreAllThatChanged) {
  struct Case {
    const char* what;
    int filesChanged;
    std::vector<std::string> copiedNames;
    bool pagesChanged;
  };
  const Case cases[] = {
      {"nothing", 0, {}, false},
      {"a page", 1, {}, true},
      {"a copy", 1, {"css/site.css"}, false},
      {"two copies", 2, {"css/site.css", "img/a.png"}, false},
      {"a copy and a page", 2, {"css/site.css"}, true},
      {"a copy and a file removed", 2, {"img/a.png"}, true},
  };
  for (const Case& c : cases) {
    RunOutcome outcome;
    outcome.filesChanged = c.filesChanged;
    outcome.filesCopied = static_cast<int>(c.copiedNames.size());
    outcome.copiedNames = c.copiedNames;
    const RebuildResult result = RebuildResultOf(outcome, "");
    EXPECT_EQ(result.pagesChanged, c.pagesChanged) << c.what;
    EXPECT_EQ(result.copiedNames, c.copiedNames) << c.what;
  }
  EXPECT_EQ(RebuildResultOf(RunOutcome(), "the index template is missing").error,
            "the index template is missing");
}

}  // namespace
}  // namespace bm
