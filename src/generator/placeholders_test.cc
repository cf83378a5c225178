/*
 * Checks the placeholder lists against FitOf and against a real run. FitOf is tried word by word
 * for both template kinds. A run in a temporary folder shows that each page keeps exactly the
 * placeholders its kind does not fill. MakePage's output shows that the date and feed steps come
 * before the title and body go in, while later steps still search what was inserted.
 */
#include "generator/placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/article.h"
#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

constexpr std::string_view kAll[] = {
    kArticleTitlePlaceholder,  kArticleTextPlaceholder, kArticleKeywordPlaceholder,
    kUrlPlaceholder,           kBgColorPlaceholder,     kIndexFileNamePlaceholder,
    kIndexContentsPlaceholder, kArticleDatePlaceholder, kFeedUrlPlaceholder,
};

// FitOf looks in the kind's own list first, then in the other kind's list. So "%URL%", which both
// lists hold, is kFilled for either kind. A word in neither list, "" or another letter case
// included, is kUnknown.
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
      {"%ARTICLEDATE%", kFilled, kOtherKind},
      {"%FEEDURL%", kFilled, kFilled},
      {"%ArticleDate%", kUnknown, kUnknown},
      {"%FEEDURL", kUnknown, kUnknown},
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
  // Each placeholder is wrapped in brackets, as "[%URL%]". A filled one leaves "[", its value and
  // "]", so the whole bracketed word stays only where it was not filled.
  for (std::string_view placeholder : kAll) all += "[" + std::string(placeholder) + "]";
  dir.Write("ArticleTemplates/page.html", all);
  dir.Write("IndexTemplates/index.html", all);
  dir.Write("in/a.txt", "Title\r\nBody");
  dir.MakeDir("out");
  ProjectSettings settings;
  settings.inputFolder = dir / "in";
  settings.outputFolder = dir / "out";
  settings.homePageUrl = "http://example.com/";
  settings.feedAndSitemap = true;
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
    for (std::string_view placeholder : kAll) {
      const bool kept = p.page.find("[" + std::string(placeholder) + "]") != std::string::npos;
      const bool listed = FitOf(p.kind, placeholder) == PlaceholderFit::kFilled;
      // kept and listed must differ: a listed placeholder is replaced, and an unlisted one stays.
      // Both true or both false fails the test.
      EXPECT_NE(kept, listed) << placeholder << " in " << p.page;
    }
  }
}

// The date and the feed's address are filled before any other value is in
// the page: a title or body that holds their words keeps them, while the
// older steps still search what earlier ones put in, as they always did.
TEST(PlaceholderOrderTest, DateAndFeedComeBeforeTheArticlesOwnText) {
  // The first line becomes the title and the rest the body, as the expected page below shows.
  const ArticleText article = SplitArticle(
      "On %ARTICLEDATE% at %FEEDURL%\r\nSee %URL%\r\nand %ARTICLEDATE%.");
  ASSERT_FALSE(article.skipped);
  ArticleStyle style;
  style.articleTemplate =
      "<d>%ARTICLEDATE%</d><f>%FEEDURL%</f><t>%ARTICLETITLE%</t><b>%ARTICLETEXT%</b>"
      "<k>%ARTICLEKEYWORD%</k><u>%URL%</u><c>%BGCOLOR%</c><i>%INDEXFILENAME%</i>"
      "<x>%INDEXCONTENTS%</x>";
  style.url = "http://x.org/";
  style.color = "#FFFFFF";
  style.indexName = "index.html";
  style.feedUrl = "http://x.org/feed.xml";
  EXPECT_EQ(MakePage(style, article, "2026-12-13").page,
            "<d>2026-12-13</d><f>http://x.org/feed.xml</f>"
            "<t>On %ARTICLEDATE% at %FEEDURL%</t>"
            "<b>See http://x.org/<br>\r\nand %ARTICLEDATE%.</b>"
            "<k>on %articledate% at %feedurl%</k><u>http://x.org/</u><c>#FFFFFF</c>"
            "<i>index.html</i><x>%INDEXCONTENTS%</x>\r\n");

  // A template without the two new placeholders gives the page the older
  // steps alone give.
  style.articleTemplate = "<t>%ARTICLETITLE%</t><b>%ARTICLETEXT%</b>";
  const std::string_view older[] = {kArticleTitlePlaceholder, kArticleTextPlaceholder,
                                    kArticleKeywordPlaceholder, kUrlPlaceholder,
                                    kBgColorPlaceholder, kIndexFileNamePlaceholder};
  // The body value is given as MakePage puts it in, with "<br>" before its line break. The keyword
  // value is empty, since this template has no "%ARTICLEKEYWORD%" to fill.
  const std::string_view values[] = {article.title, "See %URL%<br>\r\nand %ARTICLEDATE%.", "",
                                     style.url, style.color, style.indexName};
  std::vector<Placeholder> pairs;
  for (std::size_t i = 0; i < std::size(older); ++i) pairs.push_back({older[i], values[i]});
  // MakePage ends the page with "\r\n", which FillPlaceholders does not add.
  EXPECT_EQ(MakePage(style, article, "2026-12-13").page,
            FillPlaceholders(style.articleTemplate, pairs) + "\r\n");
}

}  // namespace
}  // namespace bm
