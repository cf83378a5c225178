#include "workspace/project_settings.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(ProjectSettingsTest, NewProjectDefaults) {
  const ProjectSettings s = NewProjectSettings("/opt/site/", 2, 1, 3);
  EXPECT_EQ(s.articleTemplate, 0);
  EXPECT_EQ(s.indexTemplate, 0);
  EXPECT_EQ(s.inputFolder, "/opt/site/input");
  EXPECT_EQ(s.outputFolder, "/opt/site/output");
  EXPECT_EQ(s.alphabetize, 0);
  EXPECT_EQ(s.fileExtension, "html");
  EXPECT_EQ(s.backgroundColor, 16777215);
  EXPECT_EQ(s.homePageUrl, "http://");
  EXPECT_FALSE(s.singleSpaced);
  EXPECT_TRUE(s.noSpaces);
  EXPECT_EQ(s.outputNaming.position, 0);
  EXPECT_EQ(s.outputNaming.text, "Hyphenated (sample-keyword.html)");
  EXPECT_EQ(s.snippetLength, 3) << "a new project keeps the snippet choice";
  EXPECT_TRUE(s.feedAndSitemap) << "a new project has its feed and sitemap";
  EXPECT_FALSE(s.newestFirst);
  EXPECT_FALSE(s.keepStalePages);
  EXPECT_FALSE(ProjectSettings{}.feedAndSitemap) << "a project file without the option";

  const ProjectSettings empty = NewProjectSettings("/opt/site/", 0, 0, 0);
  EXPECT_EQ(empty.articleTemplate, -1);
  EXPECT_EQ(empty.indexTemplate, -1);
}

TEST(ProjectSettingsTest, LineSpacingActsAsRadioPair) {
  ProjectSettings s;
  ChooseSingleSpaced(s);
  ChooseSingleSpaced(s);
  EXPECT_TRUE(s.singleSpaced);
  EXPECT_FALSE(s.noSpaces);
  ChooseNoSpaces(s);
  EXPECT_FALSE(s.singleSpaced);
  EXPECT_TRUE(s.noSpaces);
}

// The three orders: turning one of the two on turns the other off, turning
// it off leaves the listing order.
TEST(ProjectSettingsTest, AlphabetizeAndNewestFirstExcludeEachOther) {
  const struct {
    const char* steps;  // a: toggle alphabetize, n: toggle newest first
    int alphabetize;
    bool newest;
  } cases[] = {
      {"a", 1, false},  {"aa", 0, false}, {"n", 0, true},  {"nn", 0, false},
      {"an", 0, true},  {"na", 1, false}, {"ana", 1, false}, {"nan", 0, true},
      {"ann", 0, false}, {"naa", 0, false},
  };
  for (const auto& c : cases) {
    ProjectSettings s;
    for (const char* step = c.steps; *step; ++step)
      *step == 'a' ? ToggleAlphabetize(s) : ToggleNewestFirst(s);
    EXPECT_EQ(s.alphabetize, c.alphabetize) << c.steps;
    EXPECT_EQ(s.newestFirst, c.newest) << c.steps;
  }
}

TEST(ProjectSettingsTest, OutputNamingRowsAndTypedText) {
  EXPECT_EQ(PickOutputNaming(1), (OutputNaming{1, "Underscored (sample_keyword.html)"}));
  EXPECT_EQ(PickOutputNaming(2), (OutputNaming{2, "Joined (samplekeyword.html)"}));
  // The custom row is never held: no row and an empty text, ready for a prefix.
  EXPECT_EQ(PickOutputNaming(3), (OutputNaming{-1, ""}));
  EXPECT_EQ(TypeOutputNaming("Article"), (OutputNaming{-1, "Article"}));
  // A typed caption is still a prefix.
  EXPECT_EQ(TypeOutputNaming("Joined (samplekeyword.html)").position, -1);
}

TEST(ProjectSettingsTest, SnippetCaptionsAndCutLengths) {
  EXPECT_EQ(SnippetCutLength(0), 0);
  const int expected[] = {0, 97, 197, 297, 397, 497, 597, 697, 797, 897};
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(SnippetCutLength(row), expected[row]) << SnippetCaption(row);
    EXPECT_EQ(SnippetRowOf(SnippetCaption(row)), row);
  }
  EXPECT_EQ(SnippetRowOf("300 characters"), std::nullopt);
  EXPECT_EQ(SnippetRowOf(""), std::nullopt);
}

}  // namespace
}  // namespace bm
