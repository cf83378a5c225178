// Runs with PageSize: the index in pages, every article listed once, every
// page reached from the front page, the pages no longer needed removed, and
// what a new article rewrites.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generator/build_record.h"
#include "generator/generator.h"
#include "workspace/memory_file_system.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

using Files = std::map<std::string, std::string>;

constexpr char kOut[] = "/app/out";

// Each article's date is in its file name; "Article 10" is the newest of
// ten.
std::string ArticleFile(int day) {
  return "/app/in/2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-a.txt";
}

class PagedIndexRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html",
                "<title>Site</title>\r\n%PAGINATION%\r\n<ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir(kOut);
    fs_.AddDir("/app/full");
    for (int day = 1; day <= 10; ++day) AddArticle(day);
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = kOut;
    settings_.newestFirst = true;
    settings_.pageSize = 3;
  }

  void AddArticle(int day) {
    fs_.AddFile(ArticleFile(day), "Article " + std::to_string(day) + "\r\nBody");
  }

  RunOutcome Run(const std::string& output = kOut, const std::string& cache = "/cache") {
    ProjectSettings settings = settings_;
    settings.outputFolder = output;
    return CreateArticlesAndIndex(Workspace(fs_, "/app", cache), settings, "page.html",
                                  "index.html");
  }

  Files Folder(const std::string& folder) const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with(folder + "/"))
        files[path.substr(folder.size() + 1)] = *fs_.Contents(path);
    return files;
  }

  // What a build into an empty folder without a record makes.
  Files FullBuild() {
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/full/")) fs_.RemoveFile(path, nullptr);
    EXPECT_TRUE(Run("/app/full", "").completed());
    return Folder("/app/full");
  }

  // The index pages of the output folder, by name.
  Files IndexPages() const {
    Files pages;
    for (const auto& [name, bytes] : Folder(kOut))
      if (name.starts_with("index")) pages[name] = bytes;
    return pages;
  }

  // The files of the output folder the last runs removed, in byte order.
  std::vector<std::string> Removed() const {
    std::vector<std::string> removed;
    for (const std::string& path : fs_.Removed())
      if (path.starts_with(std::string(kOut) + "/")) removed.push_back(path);
    std::sort(removed.begin(), removed.end());
    return removed;
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

// What a list page links to: its entries (between <ul> and </ul>) and its
// navigation (the rest).
struct PageLinks {
  std::vector<std::string> entries;
  std::vector<std::string> navigation;
};

PageLinks LinksOf(const std::string& page) {
  static const std::regex kHref("href=\"([^\"]*)\"");
  const auto all = [](const std::string& text) {
    std::vector<std::string> links;
    for (std::sregex_iterator it(text.begin(), text.end(), kHref), end; it != end; ++it)
      links.push_back((*it)[1]);
    return links;
  };
  const std::size_t open = page.find("<ul>");
  const std::size_t close = page.find("</ul>");
  return {all(page.substr(open, close - open)), all(page.substr(0, open))};
}

TEST_F(PagedIndexRunTest, EveryArticleOnceAndEveryPageReached) {
  const struct {
    const char* order;
    bool newest_first;
    std::int16_t alphabetize;
    std::set<std::string> pages;
    // The front page's entries.
    std::vector<std::string> front;
  } cases[] = {
      // Numbered from the oldest: archive pages of three, the newest one on
      // the front page.
      {"newest first", true, 0,
       {"index.html", "index-1.html", "index-2.html", "index-3.html"},
       {"article-10.html"}},
      // Numbered from the front: three on the front page, one on the last.
      {"listing order", false, 0,
       {"index.html", "index-2.html", "index-3.html", "index-4.html"},
       {"article-1.html", "article-2.html", "article-3.html"}},
      {"alphabetized", false, 1,
       {"index.html", "index-2.html", "index-3.html", "index-4.html"},
       {"article-1.html", "article-10.html", "article-2.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    for (const std::string& path : fs_.Files())
      if (path.starts_with(std::string(kOut) + "/")) fs_.RemoveFile(path, nullptr);
    settings_.newestFirst = c.newest_first;
    settings_.alphabetize = c.alphabetize;
    ASSERT_TRUE(Run().completed());
    const Files pages = IndexPages();
    std::set<std::string> names;
    for (const auto& [name, bytes] : pages) names.insert(name);
    EXPECT_EQ(names, c.pages);

    std::map<std::string, int> listed;
    for (const auto& [name, bytes] : pages)
      for (const std::string& entry : LinksOf(bytes).entries) ++listed[entry];
    EXPECT_EQ(listed.size(), 10u);
    for (const auto& [entry, times] : listed) EXPECT_EQ(times, 1) << entry;
    EXPECT_EQ(LinksOf(pages.at("index.html")).entries, c.front);

    std::set<std::string> reached = {"index.html"};
    std::vector<std::string> to_visit = {"index.html"};
    while (!to_visit.empty()) {
      const std::string name = to_visit.back();
      to_visit.pop_back();
      for (const std::string& link : LinksOf(pages.at(name)).navigation) {
        ASSERT_TRUE(pages.contains(link)) << name << " links to " << link;
        if (reached.insert(link).second) to_visit.push_back(link);
      }
    }
    EXPECT_EQ(reached, c.pages);
  }
}

TEST_F(PagedIndexRunTest, PagesNoLongerNeededAreRemoved) {
  ASSERT_TRUE(Run().completed());
  ASSERT_TRUE(fs_.Contents("/app/out/index-3.html"));

  // Five a page: one archive page is enough.
  settings_.pageSize = 5;
  fs_.ForgetRecords();
  RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(Removed(),
            (std::vector<std::string>{"/app/out/index-2.html", "/app/out/index-3.html"}));
  std::sort(outcome.notes.begin(), outcome.notes.end(),
            [](const RunNote& a, const RunNote& b) { return a.path < b.path; });
  EXPECT_EQ(outcome.notes,
            (std::vector<RunNote>{{NoteKind::kListPageRemoved, "/app/out/index-2.html"},
                                  {NoteKind::kListPageRemoved, "/app/out/index-3.html"}}));
  EXPECT_EQ(Folder(kOut), FullBuild());

  // Off: the index is one page again, as it is without PageSize, and its
  // %PAGINATION% is empty.
  settings_.pageSize = 0;
  fs_.ForgetRecords();
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(Removed(), std::vector<std::string>{"/app/out/index-1.html"});
  EXPECT_EQ(Folder(kOut), FullBuild());
  const std::string index = *fs_.Contents("/app/out/index.html");
  EXPECT_TRUE(index.starts_with("<title>Site</title>\r\n\r\n<ul><a href=\"article-10.html\">"))
      << index;
  EXPECT_EQ(LinksOf(index).entries.size(), 10u);

  // Removed also while stale pages are kept, as a page of the index lists
  // what may be held back now; a page changed by hand is never removed.
  settings_.pageSize = 2;
  ASSERT_TRUE(Run().completed());
  fs_.AddFile("/app/out/index-4.html", "changed by hand");
  settings_.pageSize = 0;
  settings_.keepStalePages = true;
  fs_.ForgetRecords();
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(Removed(),
            (std::vector<std::string>{"/app/out/index-1.html", "/app/out/index-2.html",
                                      "/app/out/index-3.html"}));
  EXPECT_EQ(*fs_.Contents("/app/out/index-4.html"), "changed by hand");
}

// A new article, newest of all, rewrites its own page and the front page,
// and once in three articles, when the front page is full, the new archive
// page that takes what the front page held and the archive page before it,
// whose "Newer" link led to the front page until then.
TEST_F(PagedIndexRunTest, ANewArticleRewritesTheFrontPageAndOnceInNTheSpill) {
  const struct {
    int day;
    std::vector<std::string> written;
  } added[] = {
      {11, {"/app/out/article-11.html", "/app/out/index.html"}},
      {12, {"/app/out/article-12.html", "/app/out/index.html"}},
      // Thirteen articles: the front page held three and spills.
      {13,
       {"/app/out/article-13.html", "/app/out/index-3.html", "/app/out/index-4.html",
        "/app/out/index.html"}},
      {14, {"/app/out/article-14.html", "/app/out/index.html"}},
  };
  ASSERT_TRUE(Run().completed());
  for (const auto& a : added) {
    SCOPED_TRACE(a.day);
    AddArticle(a.day);
    fs_.ForgetRecords();
    const RunOutcome outcome = Run();
    ASSERT_TRUE(outcome.completed());
    std::vector<std::string> written;
    for (const std::string& path : fs_.Written())
      if (path.starts_with("/app/out/") && !IsTemporaryFileName(FileNameOf(path)))
        written.push_back(path);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, a.written);
    EXPECT_EQ(Removed(), std::vector<std::string>{});
    EXPECT_EQ(outcome.filesChanged, static_cast<int>(a.written.size()));
    EXPECT_EQ(Folder(kOut), FullBuild());
  }
}

// The index claims its pages' names: an article whose title gives one is
// named otherwise, as one titled "Index" is.
TEST_F(PagedIndexRunTest, ArticlesNamedLikeAnIndexPageGetOtherNames) {
  fs_.AddFile("/app/in/x.txt", "Index 2\r\nnamed like an archive page");
  fs_.AddFile("/app/in/y.txt", "Index\r\nnamed like the index page");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(*fs_.Contents("/app/out/index-2-2.html"),
            "<h1>Index 2</h1>named like an archive page\r\n");
  std::set<std::string> named;
  for (const RunNote& note : outcome.notes)
    if (note.kind == NoteKind::kPageRenamed) named.insert(note.page);
  ASSERT_EQ(named.size(), 2u);
  // Twelve articles could fill four pages: the numbers after them are free.
  EXPECT_TRUE(named.contains("index-2-2.html"));
  EXPECT_TRUE(named.contains("index-5.html"));
  EXPECT_EQ(*fs_.Contents("/app/out/index-5.html"), "<h1>Index</h1>named like the index page\r\n");
  for (const auto& [name, bytes] : IndexPages()) {
    const bool article = name == "index-2-2.html" || name == "index-5.html";
    EXPECT_EQ(bytes.starts_with("<title>Site</title>"), !article) << name;
  }
}

}  // namespace
}  // namespace bm
