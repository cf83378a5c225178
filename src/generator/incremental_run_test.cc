// Runs that trust the build record: what they read and write, and that
// what they leave is exactly what a full build leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "generator/article.h"
#include "generator/build_record.h"
#include "generator/generator.h"
#include "generator/site_output.h"
#include "workspace/memory_file_system.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

using Files = std::map<std::string, std::string>;
using Op = MemoryFileSystem::Op;

FileIdentity IdentityOfFile(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.Identify(path);
  return {info.size, info.mtimeNs, info.inode};
}

constexpr char kCache[] = "/cache";

// The table of changes below works on the fixture from outside it.
class IncrementalRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir("/app/out");
    fs_.AddDir("/app/full");
    for (int i = 1; i <= 6; ++i)
      fs_.AddFile("/app/in/" + std::to_string(i) + ".txt",
                  "Article " + std::to_string(i) + "\r\nBody of " + std::to_string(i));
    fs_.AddFile("/app/in/same.txt", "Article 2\r\nthe same title: its page is numbered");
    fs_.AddFile("/app/in/short.txt", "one line");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    settings_.snippetLength = 1;
    settings_.alphabetize = 1;
  }

  RunOutcome Run(bool full = false) {
    RunControl control;
    control.full = full;
    return CreateArticlesAndIndex(Workspace(fs_, "/app", kCache), settings_, "page.html",
                                  "index.html", control);
  }

  // What a full build into an empty folder, with no record, makes.
  Files FullBuild() {
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/app/full/")) fs_.RemoveFile(path, nullptr);
    ProjectSettings settings = settings_;
    settings.outputFolder = "/app/full";
    EXPECT_TRUE(
        CreateArticlesAndIndex(Workspace(fs_, "/app"), settings, "page.html", "index.html")
            .completed());
    return Folder("/app/full");
  }

  Files Folder(const std::string& folder) const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with(folder + "/")) files[path.substr(folder.size() + 1)] = *fs_.Contents(path);
    return files;
  }

  std::string RecordPath() const {
    return std::string(kCache) + "/" + BuildRecordName("/app/in", "/app/out");
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
};

TEST_F(IncrementalRunTest, AfterEveryChangeTheSiteIsWhatAFullBuildMakes) {
  const struct Case {
    const char* what;
    std::function<void(IncrementalRunTest&)> change;
    // The files of the output folder the second run writes (created,
    // replaced) and removes; nullptr where any may be.
    std::vector<std::string> written;
    std::vector<std::string> removed;
    // A page moved, leaving a redirect a build without a record has not.
    bool moved = false;
  } cases[] = {
      {"nothing", [](IncrementalRunTest&) {}, {}, {}},
      {"an article edited",
       [](IncrementalRunTest& t) { t.fs_.AddFile("/app/in/3.txt", "Article 3\r\nNew body"); },
       {"/app/out/article-3.html", "/app/out/index.html"},
       {}},
      {"an article added",
       [](IncrementalRunTest& t) { t.fs_.AddFile("/app/in/7.txt", "Article 7\r\nfresh"); },
       {"/app/out/article-7.html", "/app/out/index.html"},
       {}},
      {"an article deleted",
       [](IncrementalRunTest& t) { t.fs_.RemoveFile("/app/in/4.txt", nullptr); },
       {"/app/out/index.html"},
       {"/app/out/article-4.html"}},
      {"an article renamed",
       [](IncrementalRunTest& t) { t.fs_.Rename("/app/in/5.txt", "/app/in/9.txt", nullptr); },
       {},
       {}},
      {"an article retitled",
       [](IncrementalRunTest& t) { t.fs_.AddFile("/app/in/5.txt", "Fifth\r\nBody of 5"); },
       {"/app/out/fifth.html", "/app/out/index.html", "/app/out/article-5.html"},
       {},
       true},
      {"touched without change", [](IncrementalRunTest& t) { t.fs_.Touch("/app/in/1.txt"); }, {}, {}},
      {"a page deleted by hand",
       [](IncrementalRunTest& t) { t.fs_.RemoveFile("/app/out/article-1.html", nullptr); },
       {"/app/out/article-1.html"},
       {}},
      {"a page edited by hand",
       [](IncrementalRunTest& t) { t.fs_.AddFile("/app/out/article-6.html", "defaced"); },
       {"/app/out/article-6.html"},
       {}},
      {"the first of a collision edited",
       [](IncrementalRunTest& t) { t.fs_.AddFile("/app/in/2.txt", "Article 2\r\nkeeps its name"); },
       {"/app/out/article-2.html", "/app/out/index.html"},
       {}},
      {"the numbered one of a collision deleted",
       [](IncrementalRunTest& t) { t.fs_.RemoveFile("/app/in/same.txt", nullptr); },
       {"/app/out/index.html"},
       {"/app/out/article-2-2.html"}},
      {"the template changed",
       [](IncrementalRunTest& t) {
         t.fs_.AddFile("/app/ArticleTemplates/page.html", "<h2>%ARTICLETITLE%</h2>%ARTICLETEXT%");
       },
       {"/app/out/article-1.html", "/app/out/article-2.html", "/app/out/article-3.html",
        "/app/out/article-4.html", "/app/out/article-5.html", "/app/out/article-6.html",
        "/app/out/article-2-2.html"},
       {}},
      {"a setting changed",
       [](IncrementalRunTest& t) { t.settings_.outputNaming = TypeOutputNaming("Page"); },
       {},
       {},
       true},
      {"the record deleted",
       [](IncrementalRunTest& t) { t.fs_.RemoveFile(t.RecordPath(), nullptr); },
       {},
       {}},
      {"the record damaged",
       [](IncrementalRunTest& t) { t.fs_.AddFile(t.RecordPath(), "brindlemark build record 1\n!"); },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : fs_.Files()) fs_.RemoveFile(path, nullptr);
    settings_ = {};
    SetUp();
    ASSERT_TRUE(Run().completed());
    c.change(*this);
    fs_.ForgetRecords();
    const RunOutcome outcome = Run();
    ASSERT_TRUE(outcome.completed());
    std::vector<std::string> written;
    for (const std::string& path : fs_.Written())
      if (path.starts_with("/app/out/") && !IsTemporaryFileName(FileNameOf(path)))
        written.push_back(path);
    std::vector<std::string> removed;
    for (const std::string& path : fs_.Removed())
      if (path.starts_with("/app/out/")) removed.push_back(path);
    if (std::string_view(c.what) != "a setting changed") {
      EXPECT_EQ(written, c.written);
      EXPECT_EQ(removed, c.removed);
      EXPECT_EQ(outcome.filesChanged, static_cast<int>(c.written.size() + c.removed.size()));
    }
    if (!c.moved) {
      EXPECT_EQ(Folder("/app/out"), FullBuild());
    }
    // A full build of the same folders reads and makes every page again,
    // keeping the names and redirects the record gives: nothing changes.
    const Files site = Folder("/app/out");
    EXPECT_EQ(Run(/*full=*/true).filesChanged, 0);
    EXPECT_EQ(Folder("/app/out"), site);
  }
}

TEST_F(IncrementalRunTest, NothingChangedReadsNoArticleAndNoPage) {
  ASSERT_TRUE(Run().completed());
  std::vector<std::string> opened, written;
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    if (op == Op::kRead && (path.starts_with("/app/in/") || path.starts_with("/app/out/")))
      opened.push_back(path);
    if (op == Op::kWrite || op == Op::kRename) written.push_back(path);
  });
  const RunOutcome again = Run();
  EXPECT_TRUE(again.completed());
  EXPECT_EQ(again.filesChanged, 0);
  EXPECT_EQ(again.pagesWritten, 7);
  // Neither the index page nor the record is made again to be compared.
  EXPECT_TRUE(opened.empty()) << opened.front();
  EXPECT_TRUE(written.empty()) << written.front();

  // A setting only the index page depends on makes it again, from the
  // record, reading no article.
  settings_.alphabetize = 0;
  const Files before = Folder("/app/out");
  EXPECT_EQ(Run().filesChanged, 1);
  fs_.SetBeforeEach(nullptr);
  for (const std::string& path : opened) EXPECT_FALSE(path.starts_with("/app/in/")) << path;
  EXPECT_NE(Folder("/app/out")["index.html"], before.at("index.html"));
  EXPECT_EQ(Folder("/app/out"), FullBuild());
  // The notes of a full build come again, from the record.
  EXPECT_EQ(again.notes, Run(true).notes);
}

TEST_F(IncrementalRunTest, FullIgnoresTheRecordAndStalePagesMayBeKept) {
  ASSERT_TRUE(Run().completed());
  fs_.ForgetRecords();
  fs_.AddFile("/app/out/article-1.html", "defaced, but the record's stamp is not checked");
  ASSERT_TRUE(Run(/*full=*/true).completed());
  EXPECT_EQ(*fs_.Contents("/app/out/article-1.html"), "<h1>Article 1</h1>Body of 1\r\n");

  settings_.keepStalePages = true;
  fs_.RemoveFile("/app/in/6.txt", nullptr);
  const RunOutcome kept = Run();
  EXPECT_TRUE(fs_.Contents("/app/out/article-6.html"));
  settings_.keepStalePages = false;
  // Only a page the program wrote and nobody changed since is removed.
  fs_.RemoveFile("/app/in/5.txt", nullptr);
  fs_.AddFile("/app/out/article-5.html", "changed by hand");
  fs_.AddFile("/app/out/mine.html", "never written by a run");
  const RunOutcome removed = Run();
  EXPECT_EQ(removed.notes.back(),
            (RunNote{NoteKind::kStalePageRemoved, "/app/out/article-6.html"}));
  EXPECT_TRUE(fs_.Contents("/app/out/article-5.html"));
  EXPECT_TRUE(fs_.Contents("/app/out/mine.html"));
  EXPECT_FALSE(fs_.Contents("/app/out/article-6.html"));
}

TEST_F(IncrementalRunTest, AnotherExtensionMovesThePagesAndLeavesTheOldIndexPage) {
  ASSERT_TRUE(Run().completed());
  const std::string old_index = *fs_.Contents("/app/out/index.html");
  settings_.fileExtension = "htm";
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  // Every page moved: its old address leads to the new one. The old index
  // page is never removed, and is forgotten.
  EXPECT_EQ(*fs_.Contents("/app/out/article-1.html"), RedirectPage("article-1.htm"));
  EXPECT_EQ(*fs_.Contents("/app/out/article-1.htm"), "<h1>Article 1</h1>Body of 1\r\n");
  EXPECT_EQ(fs_.Contents("/app/out/index.html"), old_index);
  const std::optional<BuildRecord> record = LoadBuildRecord(fs_, RecordPath());
  ASSERT_TRUE(record);
  for (const RecordedOutput& output : record->outputs) EXPECT_NE(output.name, "index.html");
  // And back: the page takes its old name again, and the other leads there.
  settings_.fileExtension = "html";
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(*fs_.Contents("/app/out/article-1.html"), "<h1>Article 1</h1>Body of 1\r\n");
  EXPECT_EQ(*fs_.Contents("/app/out/article-1.htm"), RedirectPage("article-1.html"));
  EXPECT_TRUE(fs_.Contents("/app/out/index.htm"));
}

TEST_F(IncrementalRunTest, ARecordThatCannotBeKeptIsNotedAndTheNextRunBuildsAll) {
  fs_.FailOnMatch(Op::kRename, "/cache/*", ENOSPC);
  fs_.FailOnMatch(Op::kWrite, "/cache/*", ENOSPC);
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.notes.back().kind, NoteKind::kRecordNotKept);
  EXPECT_EQ(outcome.notes.back().path, RecordPath());
  fs_.ClearFaults();
  fs_.ForgetRecords();
  std::set<std::string> opened;  // every article, read once for its title and again for its page
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    if (op == Op::kRead && path.starts_with("/app/in/")) opened.insert(path);
  });
  ASSERT_TRUE(Run().completed());
  fs_.SetBeforeEach(nullptr);
  EXPECT_EQ(opened.size(), 8u);
}

TEST_F(IncrementalRunTest, AnArticleChangedWhileItIsReadIsReadAgain) {
  int reads = 0;
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    // Changed under the first reading of the first pass.
    if (op == Op::kRead && path == "/app/in/3.txt" && ++reads == 1)
      std::thread([&] { fs_.AddFile("/app/in/3.txt", "Article 3\r\nwritten meanwhile"); }).join();
  });
  const RunOutcome outcome = Run();
  fs_.SetBeforeEach(nullptr);
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(*fs_.Contents("/app/out/article-3.html"), "<h1>Article 3</h1>written meanwhile\r\n");
  EXPECT_EQ(Folder("/app/out"), FullBuild());
}

// A read again from the file the first read left open gives the version
// that file holds, unless it changed in place since.
TEST_F(IncrementalRunTest, AReadAgainFromTheOpenFileNeedsNoOpening) {
  const std::string path = "/app/in/1.txt";
  const std::string original = "Article 1\r\nBody of 1";
  int opens = 0;
  fs_.SetBeforeEach([&](Op op, const std::string& at) { opens += op == Op::kRead && at == path; });
  const struct {
    const char* when;
    std::function<void()> change;  // between the first read and the second
    std::string bytes;
    int opens;
  } cases[] = {
      {"unchanged", nullptr, original, 0},
      {"another file put in its place", [&] { fs_.AddFile(path, "Article 1\r\nnewer"); },
       original, 0},
      {"touched", [&] { fs_.Touch(path); }, original, 1},
  };
  for (const auto& c : cases) {
    fs_.AddFile(path, original);
    ArticleBytes first, again;
    FileError reason;
    std::unique_ptr<ReadableFile> open;
    ASSERT_FALSE(ReadArticle(fs_, path, &first, &reason, &open)) << c.when;
    ASSERT_TRUE(open) << c.when;
    if (c.change) c.change();
    opens = 0;
    ASSERT_FALSE(ReadArticleAgain(fs_, path, first.identity, &again, &reason, std::move(open)))
        << c.when;
    EXPECT_EQ(again.bytes, c.bytes) << c.when;
    EXPECT_EQ(opens, c.opens) << c.when;
  }
  fs_.SetBeforeEach(nullptr);
}

// The first pass keeps the files it read open, as many as the file system
// lets it, and the second pass reads those again without opening them; the
// site is the same however many that is.
TEST_F(IncrementalRunTest, ArticlesKeptOpenAreNotOpenedAgain) {
  const Files full = FullBuild();
  std::map<std::string, int> opens;
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    if (op == Op::kRead && path.starts_with("/app/in/")) ++opens[path];
  });
  // Seven of the eight articles have pages; the first three read are kept
  // open when three may be.
  for (const auto& [keep, opened_twice] : {std::pair{0, 7}, {3, 4}, {100, 0}}) {
    fs_.SetFilesToKeepOpen(keep);
    opens.clear();
    ASSERT_TRUE(Run(true).completed()) << keep;
    EXPECT_EQ(Folder("/app/out"), full) << keep;
    EXPECT_EQ(std::ranges::count_if(opens, [](const auto& o) { return o.second == 2; }),
              opened_twice)
        << keep;
  }
  fs_.SetBeforeEach(nullptr);
}

TEST_F(IncrementalRunTest, AReadAgainIsOfTheVersionTheFirstReadSaw) {
  const std::string path = "/app/in/1.txt";
  ArticleBytes first;
  FileError reason;
  ASSERT_FALSE(ReadArticle(fs_, path, &first, &reason));
  int reads = 0;
  std::function<void()> meanwhile;
  fs_.SetBeforeEach([&](Op op, const std::string& at) {
    if (op == Op::kRead && at == path && ++reads == 1 && meanwhile)
      std::thread(meanwhile).join();
  });
  const struct {
    const char* when;
    std::function<void()> change;  // before the read again, or during it
    bool during;
    std::string bytes;
  } cases[] = {
      {"unchanged", nullptr, false, "Article 1\r\nBody of 1"},
      {"changed since", [&] { fs_.AddFile(path, "Article 1\r\nnewer"); }, false,
       "Article 1\r\nnewer"},
      {"touched since", [&] { fs_.SetModified(path, 7); }, false, "Article 1\r\nnewer"},
      {"replaced as it is opened", [&] { fs_.AddFile(path, "Article 1\r\nnewest"); }, true,
       "Article 1\r\nnewest"},
  };
  ArticleBytes seen = first;
  for (const auto& c : cases) {
    reads = 0;
    meanwhile = c.during ? c.change : nullptr;
    if (c.change && !c.during) c.change();
    ArticleBytes again;
    ASSERT_FALSE(ReadArticleAgain(fs_, path, seen.identity, &again, &reason)) << c.when;
    EXPECT_EQ(again.bytes, c.bytes) << c.when;
    EXPECT_EQ(again.identity, IdentityOfFile(fs_, path)) << c.when;
    EXPECT_EQ(reads, c.change ? 2 : 1) << c.when;  // read again only when it changed
    seen = again;
  }
  fs_.SetBeforeEach(nullptr);
}

TEST_F(IncrementalRunTest, NumberedPagesThatMoveLeaveARedirectWhereNoPageIsNow) {
  settings_.outputNaming = TypeOutputNaming("Page");
  ASSERT_TRUE(Run().completed());
  // Every article after the first now takes the number before its own; the
  // last number is left to a redirect to the page that had it.
  fs_.RemoveFile("/app/in/1.txt", nullptr);
  ASSERT_TRUE(Run().completed());
  Files after = Folder("/app/out");
  EXPECT_EQ(after["Page7.html"], RedirectPage("Page6.html"));
  after.erase("Page7.html");
  EXPECT_EQ(after, FullBuild());
}

TEST_F(IncrementalRunTest, SnippetsComeFromTheRecordReadOrThePagesAreMadeAgain) {
  ASSERT_TRUE(Run().completed());
  fs_.AddFile("/app/in/4.txt", "Article 4\r\nchanged, so the index page is made again");
  // Another record takes the place of the one the run read, before it
  // reads the snippets that record left on the disk.
  BuildRecord other = *ParseBuildRecord(*fs_.Contents(RecordPath()));
  for (RecordedArticle& a : other.articles)
    if (a.snippet) *a.snippet = "not this page's snippet";
  int record_reads = 0;
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    if (op == Op::kRead && path == RecordPath() && ++record_reads == 2)
      fs_.AddFile(RecordPath(), SerializeBuildRecord(other));
  });
  const RunOutcome outcome = Run();
  fs_.SetBeforeEach(nullptr);
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(record_reads, 2);
  EXPECT_EQ(Folder("/app/out"), FullBuild());
  // Read as it should be, the record gives the snippets of the pages that stand.
  fs_.AddFile("/app/in/5.txt", "Article 5\r\nchanged too");
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(Folder("/app/out"), FullBuild());
}

TEST_F(IncrementalRunTest, TwoRunsAtOnceLeaveAWholeSiteAndRecord) {
  std::vector<std::thread> runs;
  std::atomic<int> completed = 0;
  for (int i = 0; i < 2; ++i)
    runs.emplace_back([&] { completed += Run().completed() ? 1 : 0; });
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(completed, 2);
  EXPECT_TRUE(ParseBuildRecord(*fs_.Contents(RecordPath())));
  EXPECT_EQ(Folder("/app/out"), FullBuild());
}

TEST_F(IncrementalRunTest, TemporaryFilesOfAStoppedRunAreClearedAway) {
  fs_.AddFile("/app/out/.brindlemark-77.tmp", "half a page");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.notes.front(),
            (RunNote{NoteKind::kTemporaryRemoved, "/app/out/.brindlemark-77.tmp"}));
  EXPECT_FALSE(fs_.Contents("/app/out/.brindlemark-77.tmp"));
}

TEST_F(IncrementalRunTest, TheIndexPageNeverReplacesAnArticle) {
  settings_.outputFolder = "/app/in/";
  settings_.fileExtension = "txt";
  fs_.AddFile("/app/in/index.txt", "Home\r\nan article named like the index page");
  fs_.ForgetRecords();
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, RunStatus::kIndexWouldReplaceArticle);
  EXPECT_EQ(outcome.subject, "/app/in/index.txt");
  EXPECT_TRUE(fs_.Written().empty());
}

}  // namespace
}  // namespace bm
