// A page's address is permanent: every article gets a page of its own,
// keeps its name from run to run, and leaves a redirect where it was when
// its name changes. Nothing a writer made is lost on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "generator/build_record.h"
#include "generator/generator.h"
#include "generator/page_naming.h"
#include "generator/site_output.h"
#include "workspace/memory_file_system.h"
#include "workspace/workspace.h"

namespace bm {
namespace {

using Op = MemoryFileSystem::Op;

class PageAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir("/app/out");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
  }

  RunOutcome Run(bool full = false) {
    RunControl control;
    control.full = full;
    return CreateArticlesAndIndex(Workspace(fs_, "/app", "/cache"), settings_, "page.html",
                                  "index.html", control);
  }

  void Add(const std::string& file, const std::string& title) {
    fs_.AddFile("/app/in/" + file, title + "\r\nThe body of " + file);
  }

  // The page of each article, as the index page links them.
  std::string Page(const std::string& file) const {
    const std::string body = "The body of " + file + "\r\n";
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/out/") && fs_.Contents(path)->ends_with(body))
        return path.substr(9);
    return "(none)";
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

// Titles that give one page name, in the scripts a writer uses: the first
// article keeps the name; one that comes later, even first in the list,
// never takes it, and each further one gets the next number.
TEST_F(PageAddressTest, CollidingTitlesAcrossScriptsEachKeepTheirPage) {
  const struct {
    const char* first;
    const char* second;
    const char* name;  // without ".html"
  } cases[] = {
      {"\xD0\xA3\xD0\xB3\xD0\xBE\xD0\xBB", "\xD0\xA3\xD0\xB3\xD0\xBE\xD0\xBB\xD1\x8C", "ugol"},
      {"\xD0\x9B\xD1\x83\xD0\xBA", "\xD0\x9B\xD1\x8E\xD0\xBA", "luk"},
      {"Le p\xC3\xA9\x63heur", "Le p\xC3\xAA\x63heur", "le-pecheur"},
      {"\xE5\x85\xAC\xE5\xBC\x8F", "\xE5\x85\xAC\xE4\xBA\x8B", "gong-shi"},
      {"Schon wieder", "Sch\xC3\xB6n wieder", "schon-wieder"},
      {"Stra\xC3\x9F\x65 \xC3\xBC\x62\x65r Gr\xC3\xB6\xC3\x9F\x65", "Strasse uber Grosse",
       "strasse-uber-grosse"},
      {"Index", "INDEX", "index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/in/") || path.starts_with("/app/out/") ||
          path.starts_with("/cache/"))
        fs_.RemoveFile(path, nullptr);
    const std::string base = c.name;
    // The index page keeps its own name: an article named so is numbered.
    const std::string first = base == "index" ? "index-2.html" : base + ".html";
    Add("m.txt", c.first);
    ASSERT_TRUE(Run().completed());
    ASSERT_TRUE(Run().completed());
    EXPECT_EQ(Page("m.txt"), first);
    Add("a.txt", c.second);  // first in the list, but the name is taken
    RunOutcome outcome = Run();
    ASSERT_TRUE(outcome.completed());
    const std::string second = base == "index" ? "index-3.html" : base + "-2.html";
    EXPECT_EQ(Page("m.txt"), first);
    EXPECT_EQ(Page("a.txt"), second);
    EXPECT_EQ(outcome.notes, (std::vector<RunNote>{{NoteKind::kPageRenamed, "/app/in/a.txt",
                                                    second, base + ".html"}}));
    // Said once: the next run keeps the names and says nothing.
    EXPECT_TRUE(Run().notes.empty());
    Add("0.txt", c.first);
    ASSERT_TRUE(Run().completed());
    EXPECT_EQ(Page("m.txt"), first);
    EXPECT_EQ(Page("a.txt"), second);
    EXPECT_EQ(Page("0.txt"), base == "index" ? "index-4.html" : base + "-3.html");
  }
}

// A title that leaves no name is numbered by its place in the list, and a
// title that differs only in letter case gives the same name.
TEST_F(PageAddressTest, AnEmptyTitleIsNumberedAndCaseMakesNoOtherName) {
  Add("1.txt", "");
  Add("2.txt", "Same");
  Add("3.txt", "SAME");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 3);
  EXPECT_EQ(Page("1.txt"), "article-1.html");
  EXPECT_EQ(Page("2.txt"), "same.html");
  EXPECT_EQ(Page("3.txt"), "same-2.html");
  EXPECT_EQ(*fs_.Contents("/app/out/index.html"),
            "<ul><a href=\"article-1.html\"></a><br>\r\n<a href=\"same.html\">Same</a><br>\r\n"
            "<a href=\"same-2.html\">SAME</a><br>\r\n</ul>\r\n");
}

// A new title moves the page; its old address leads to the new one, and
// keeps doing so, Keep Stale Pages or not, until a page takes that name
// again. A full build keeps all of it.
TEST_F(PageAddressTest, ARetitledPageLeavesARedirectThatStays) {
  Add("walk.txt", "Canal Walk");
  ASSERT_TRUE(Run().completed());
  Add("walk.txt", "The Canal Walk");
  const RunOutcome moved = Run();
  ASSERT_TRUE(moved.completed());
  EXPECT_EQ(moved.notes, (std::vector<RunNote>{{NoteKind::kPageMoved, "/app/in/walk.txt",
                                                "the-canal-walk.html", "canal-walk.html"}}));
  EXPECT_EQ(fs_.Contents("/app/out/canal-walk.html"), RedirectPage("the-canal-walk.html"));
  const std::string redirect = *fs_.Contents("/app/out/canal-walk.html");
  EXPECT_NE(redirect.find("<meta http-equiv=\"refresh\" content=\"0; url=the-canal-walk.html\">"),
            std::string::npos);
  EXPECT_NE(redirect.find("<link rel=\"canonical\" href=\"the-canal-walk.html\">"),
            std::string::npos);

  Add("other.txt", "Other");
  ASSERT_TRUE(Run().completed());
  ASSERT_TRUE(Run(/*full=*/true).completed());
  EXPECT_EQ(fs_.Contents("/app/out/canal-walk.html"), redirect);
  fs_.RemoveFile("/app/in/other.txt", nullptr);
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(fs_.Contents("/app/out/canal-walk.html"), redirect);

  // A new article of that title takes the address back.
  Add("new.txt", "Canal Walk");
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(Page("new.txt"), "canal-walk.html");
  EXPECT_EQ(Page("walk.txt"), "the-canal-walk.html");
}

// An article that cannot be read this run keeps its page, its entry and
// its name; it is read again once it can be, even in a later process.
TEST_F(PageAddressTest, AnArticleThatCannotBeReadIsNotDeleted) {
  Add("a.txt", "Alpha");
  Add("b.txt", "Beta");
  ASSERT_TRUE(Run().completed());
  const std::string index = *fs_.Contents("/app/out/index.html");
  fs_.AddFile("/app/in/b.txt", "Beta\r\nThe body of b.txt, edited");  // changed, so read
  fs_.FailOn(Op::kRead, "/app/in/b.txt", EACCES);
  for (const bool full : {false, true}) {
    const RunOutcome outcome = Run(full);
    ASSERT_TRUE(outcome.completed());
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0].kind, NoteKind::kUnreadable);
    EXPECT_FALSE(outcome.notes[0].reason.empty());
    EXPECT_EQ(outcome.pagesWritten, 2);
    EXPECT_EQ(Page("b.txt"), "beta.html");
    EXPECT_EQ(fs_.Contents("/app/out/index.html"), index);
  }
  fs_.ClearFaults();
  fs_.ForgetRecords();
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(fs_.Contents("/app/out/beta.html"),
            "<h1>Beta</h1>The body of b.txt, edited\r\n");
}

// A page a run began, and never recorded because the run died, is known to
// the next run: once its article is gone, it is removed like a stale page.
TEST_F(PageAddressTest, APageBegunByARunThatDiedIsKnownToTheNext) {
  Add("a.txt", "Alpha");
  ASSERT_TRUE(Run().completed());
  Add("b.txt", "Beta");
  // The run dies before its record is kept; it left the new page empty.
  fs_.FailOnMatch(Op::kRename, "/cache/*", ENOSPC);
  ASSERT_TRUE(Run().completed());
  fs_.ClearFaults();
  fs_.AddFile("/app/out/beta.html", "");
  fs_.RemoveFile("/app/in/b.txt", nullptr);
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_FALSE(fs_.Contents("/app/out/beta.html"));
  EXPECT_EQ(outcome.notes.back(),
            (RunNote{NoteKind::kStalePageRemoved, "/app/out/beta.html"}));
  // Known once: the record kept, the list of begun pages is gone.
  EXPECT_FALSE(fs_.Contents(BegunPagesPath(
      "/cache/" + BuildRecordName("/app/in", "/app/out"))));
}

TEST(BegunPagesTest, OnlyPathsInsideTheFolderAreTaken) {
  EXPECT_EQ(ParseBegunPages("a.html\n\n.\n..\n../x.html\nb/c.png\n/abs.png\nb/../../y\nb//c\n"
                            "b/./c\nd.html"),
            (std::vector<std::string>{"a.html", "b/c.png", "d.html"}));
  EXPECT_EQ(ParseBegunPages(std::string("e\0f.html\ng.html\n", 16)),
            (std::vector<std::string>{"g.html"}));
}

// A title far longer than a file name may be gives a page all the same,
// its name cut to fit, and still its own.
TEST_F(PageAddressTest, AVeryLongTitleGivesANameThatFits) {
  const std::string title(300, 'w');
  Add("a.txt", title);
  Add("b.txt", title + " two");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  const std::string a = Page("a.txt");
  const std::string b = Page("b.txt");
  EXPECT_LE(a.size(), kLongestPageName);
  EXPECT_LE(b.size(), kLongestPageName);
  EXPECT_NE(a, b);
  EXPECT_TRUE(b.ends_with("-2.html")) << b;
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(Page("b.txt"), b);
}

}  // namespace
}  // namespace bm
