#include "generator/preview.h"

#include <gtest/gtest.h>

#include "generator/generator.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

// A workspace whose input folder holds two articles, and what a real run
// writes from the same templates and settings.
class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() {
    fs_.AddFile("/app/in/b.txt", "Second\nTwo.\n");
    fs_.AddFile("/app/in/a.txt", "Caf\xC3\xA9 Notes\r\nOne <b>bold</b> line.\r\nAnother.\r\n");
    fs_.AddFile("/app/in/notes.markdown", "not an article");
    fs_.AddDir("/app/out");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    settings_.homePageUrl = "http://example.com/";
    settings_.backgroundColor = 255;
    settings_.snippetLength = 1;
    settings_.alphabetize = 1;
  }

  // The bytes a real run writes to `page` with these templates.
  std::string Built(const std::string& page) {
    fs_.AddFile("/app/ArticleTemplates/a.html", kArticle);
    fs_.AddFile("/app/IndexTemplates/i.html", kIndex);
    EXPECT_TRUE(CreateArticlesAndIndex(workspace_, settings_, "a.html", "i.html").completed());
    return fs_.Contents("/app/out/" + page).value_or("<missing>");
  }

  static constexpr const char* kArticle =
      "<title>%ARTICLETITLE%</title><body bgcolor=\"#%BGCOLOR%\">%ARTICLETEXT%\r\n"
      "<meta content=\"%ARTICLEKEYWORD%\"><a href=\"%INDEXFILENAME%\">%URL%</a>";
  static constexpr const char* kIndex = "<ul>\r\n%INDEXCONTENTS%</ul><a href=\"%URL%\">home</a>";

  MemoryFileSystem fs_;
  Workspace workspace_{fs_, "/app"};
  ProjectSettings settings_;
};

TEST_F(PreviewTest, ArticleTemplateShowsTheFirstArticleAsARunWrites) {
  // A file that is not text comes first, and is passed over as a run does.
  fs_.AddFile("/app/in/0.txt", std::string("Binary\r\n\0\x01", 10));
  const auto page = PreviewPage(workspace_, TemplateKind::kArticle, kArticle, settings_, nullptr);
  ASSERT_TRUE(page);
  EXPECT_TRUE(fs_.Written().empty()) << "a preview writes nothing";
  EXPECT_EQ(*page, Built("cafe-notes.html"));
}

TEST_F(PreviewTest, IndexTemplateShowsTheFoldersIndexAsARunWrites) {
  const auto page = PreviewPage(workspace_, TemplateKind::kIndex, kIndex, settings_, nullptr);
  ASSERT_TRUE(page);
  EXPECT_TRUE(fs_.Written().empty());
  EXPECT_EQ(*page, Built("index.html"));
}

TEST_F(PreviewTest, WithoutArticlesTheSampleStandsIn) {
  settings_.inputFolder = "/app/empty";
  fs_.AddDir("/app/empty");
  const auto page =
      PreviewPage(workspace_, TemplateKind::kArticle, "[%ARTICLETITLE%]", settings_, nullptr);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, "[A Sample Article]\r\n");
  settings_.inputFolder = "/app/missing";
  EXPECT_TRUE(PreviewPage(workspace_, TemplateKind::kIndex, "%INDEXCONTENTS%", settings_, nullptr));
}

TEST_F(PreviewTest, WithoutAPageTheRunsOutcomeSaysWhy) {
  // A run that stops.
  RunOutcome outcome;
  settings_.fileExtension = "a/b";
  EXPECT_FALSE(PreviewPage(workspace_, TemplateKind::kIndex, "x", settings_, &outcome));
  EXPECT_EQ(outcome.status, RunStatus::kBadExtension);
  EXPECT_EQ(outcome.subject, "a/b");

  // An article named like the index page has a page of its own all the
  // same, which the preview shows.
  settings_.fileExtension = "html";
  fs_.AddFile("/app/only/home.txt", "Index\r\nbody");
  settings_.inputFolder = "/app/only";
  EXPECT_EQ(PreviewPage(workspace_, TemplateKind::kArticle, "<b>%ARTICLETITLE%</b>", settings_,
                        &outcome),
            "<b>Index</b>\r\n");
  EXPECT_TRUE(fs_.Written().empty());
}

}  // namespace
}  // namespace bm
