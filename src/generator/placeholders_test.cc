#include "generator/placeholders.h"

#include <gtest/gtest.h>

#include <string>

#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

constexpr std::string_view kAllSeven[] = {
    kArticleTitlePlaceholder, kArticleTextPlaceholder,   kArticleKeywordPlaceholder,
    kUrlPlaceholder,          kBgColorPlaceholder,       kIndexFileNamePlaceholder,
    kIndexContentsPlaceholder,
};

TEST(PlaceholderFitTest, EachWordInEachKind) {
  using enum PlaceholderFit;
  const struct {
    std::string_view word;
    PlaceholderFit article, index;
  } cases[] = {
      {"%ARTICLETITLE%", kFilled, kOtherKind},
      {"%ARTICLETEXT%", kFilled, kOtherKind},
      {"%ARTICLEKEYWORD%", kFilled, kOtherKind},
      {"%INDEXFILENAME%", kFilled, kOtherKind},
      {"%URL%", kFilled, kFilled},
      {"%BGCOLOR%", kFilled, kFilled},
      {"%INDEXCONTENTS%", kOtherKind, kFilled},
      // The run matches exactly: another letter case is no placeholder.
      {"%url%", kUnknown, kUnknown},
      {"%ArticleTitle%", kUnknown, kUnknown},
      {"%ARTICLETITEL%", kUnknown, kUnknown},
      {"ARTICLETITLE", kUnknown, kUnknown},
      {"%URL", kUnknown, kUnknown},
      {"%%", kUnknown, kUnknown},
      {"", kUnknown, kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitOf(TemplateKind::kArticle, c.word), c.article) << c.word;
    EXPECT_EQ(FitOf(TemplateKind::kIndex, c.word), c.index) << c.word;
  }
}

// The lists are what a run really fills: a template holding all seven
// placeholders keeps exactly those its kind does not list.
TEST(PlaceholderListsTest, AgreeWithWhatARunFills) {
  testing::TempDir dir;
  const Workspace workspace(RealFileSystem(), dir.path());
  std::string all;
  for (std::string_view placeholder : kAllSeven) all += "[" + std::string(placeholder) + "]";
  dir.Write("ArticleTemplates/page.html", all);
  dir.Write("IndexTemplates/index.html", all);
  dir.Write("in/a.txt", "Title\r\nBody");
  dir.MakeDir("out");
  ProjectSettings settings;
  settings.inputFolder = dir / "in";
  settings.outputFolder = dir / "out";
  settings.homePageUrl = "http://example.com/";
  const RunOutcome outcome =
      CreateArticlesAndIndex(workspace, settings, "page.html", "index.html");
  ASSERT_EQ(outcome.pagesWritten, 1) << static_cast<int>(outcome.status);

  const struct {
    TemplateKind kind;
    std::string page;
  } pages[] = {
      {TemplateKind::kArticle, dir.Read("out/title.html")},
      {TemplateKind::kIndex, dir.Read("out/index.html")},
  };
  for (const auto& p : pages) {
    for (std::string_view placeholder : kAllSeven) {
      const bool kept = p.page.find("[" + std::string(placeholder) + "]") != std::string::npos;
      const bool listed = FitOf(p.kind, placeholder) == PlaceholderFit::kFilled;
      EXPECT_NE(kept, listed) << placeholder << " in " << p.page;
    }
  }
}

}  // namespace
}  // namespace bm
