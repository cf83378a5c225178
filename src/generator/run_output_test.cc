// What a run leaves in the output folder when pages exist already, when it
// is stopped, and when it works on several threads.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

using testing::TempDir;
using Files = std::map<std::string, std::string>;
using Op = MemoryFileSystem::Op;

// Every file of `folder` and its subfolders (the tag pages') with its
// bytes, by its path below `folder`.
Files FolderFiles(const std::string& folder) {
  // Keys are paths relative to `folder`, so listings of different output folders can be compared
  // directly.
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // A link is recorded as "<link>" instead of its target's bytes, so a test sees that a link
    // still stands. By default the iterator does not descend through a linked folder either.
    if (std::filesystem::is_symlink(entry.symlink_status())) {
      files[name] = "<link>";
      continue;
    }
    // Folders are left out, so an empty subfolder leaves no trace in the result.
    if (entry.is_directory()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The file is read in binary mode, so "\r\n" stays exactly as the run wrote it.
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Every file below `folder` of an in-memory file system.
Files MemoryFiles(const MemoryFileSystem& fs, const std::string& folder) {
  Files files;
  // The trailing "/" keeps a sibling such as "/app/outer" out of "/app/out". The key drops the
  // folder and that slash.
  for (const std::string& path : fs.Files())
    if (path.starts_with(folder + "/")) files[path.substr(folder.size() + 1)] = *fs.Contents(path);
  return files;
}

// Only the folder's top level is read. lstat gives a link its own time rather than its target's.
std::map<std::string, std::int64_t> ModificationTimes(const std::string& folder) {
  std::map<std::string, std::int64_t> times;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // Seconds and nanoseconds are joined into one count, so a rewrite within the same second still
    // shows. For example, 1000000000 s and 0 ns give 1e18.
    times[entry.path().filename().string()] = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  }
  return times;
}

bool HasTempFile(const Files& files) {
  // Used to check that a run, whether finished or failed, leaves no temporary file in the output
  // folder.
  for (const auto& [name, bytes] : files)
    if (IsTemporaryFileName(name)) return true;
  return false;
}

// Runs on the real file system in a fresh temporary folder. Each test writes its own articles
// under "in".
class RunOutputTest : public ::testing::Test {
 protected:
  RunOutputTest() {
    dir_.Write("ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    dir_.Write("IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>");
    dir_.MakeDir("out");
    settings_.inputFolder = dir_ / "in";
    settings_.outputFolder = dir_ / "out";
  }
  RunOutcome Run(const RunControl& control = {}) {
    return CreateArticlesAndIndex(workspace_, settings_, "page.html", "index.html", control);
  }

  TempDir dir_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ProjectSettings settings_;
};

TEST_F(RunOutputTest, UnchangedPagesKeepTheirTimeAndChangedOnesAreReplaced) {
  dir_.Write("in/a.txt", "Alpha\r\none");
  dir_.Write("in/b.txt", "Beta\r\ntwo");
  ASSERT_TRUE(Run().completed());
  const Files first = FolderFiles(dir_ / "out");
  // Age every file, so a rewrite in the same second would show.
  for (const auto& [name, bytes] : first) {
    // Both entries, access and modification time, are set to 1000000000 seconds, far before the
    // run, so any rewrite gives a different time.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / ("out/" + name)).c_str(), old, 0), 0);
  }
  const auto aged = ModificationTimes(dir_ / "out");

  // Nothing changed since the last run: the same bytes and the same times must remain, yet both
  // pages are counted.
  const RunOutcome again = Run();
  ASSERT_TRUE(again.completed());
  EXPECT_EQ(again.pagesWritten, 2) << "a page left alone still counts";
  EXPECT_EQ(FolderFiles(dir_ / "out"), first);
  EXPECT_EQ(ModificationTimes(dir_ / "out"), aged);

  // One article changes: its page and the index page (a new title) change.
  dir_.Write("in/b.txt", "Beta Two\r\ntwo");
  ASSERT_TRUE(Run().completed());
  const auto times = ModificationTimes(dir_ / "out");
  EXPECT_EQ(times.at("alpha.html"), aged.at("alpha.html"));
  EXPECT_EQ(times.at("beta.html"), aged.at("beta.html")) << "no longer written, left as it was";
  // The new title gives a new file, beta-two.html, so its time cannot be the aged one.
  EXPECT_NE(times.at("beta-two.html"), aged.at("beta.html"));
  EXPECT_NE(times.at("index.html"), aged.at("index.html"));
  EXPECT_FALSE(HasTempFile(FolderFiles(dir_ / "out")));
}

TEST_F(RunOutputTest, APageNeverWritesThroughALink) {
  dir_.Write("in/a.txt", "Alpha\r\none");
  dir_.Write("elsewhere/precious.txt", "precious");
  // Both the page and the index page stand as links to a file outside the output folder.
  std::filesystem::create_symlink(dir_ / "elsewhere/precious.txt", dir_ / "out/alpha.html");
  std::filesystem::create_symlink(dir_ / "elsewhere/precious.txt", dir_ / "out/index.html");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  // The article's note carries its path and page name; the index page's note carries only the
  // index page's path.
  EXPECT_EQ(outcome.notes,
            (std::vector<RunNote>{{NoteKind::kLinkReplaced, dir_ / "in/a.txt", "alpha.html"},
                                  {NoteKind::kIndexLinkReplaced, dir_ / "out/index.html"}}));
  EXPECT_EQ(dir_.Read("elsewhere/precious.txt"), "precious");
  // Both links are gone and regular files with the pages' bytes stand in their place; a remaining
  // link would show as "<link>".
  EXPECT_EQ(FolderFiles(dir_ / "out"),
            (Files{{"alpha.html", "<h1>Alpha</h1>one\r\n"},
                   {"index.html", "<ul><a href=\"alpha.html\">Alpha</a><br>\r\n</ul>\r\n"}}));
}

// The output folder is the input folder, and pages are named like articles.
TEST_F(RunOutputTest, AnArticleOfTheRunIsNeverReplacedByAPage) {
  dir_.Write("in/b.txt", "A\r\nthe page a.txt would replace b.txt's neighbour");
  dir_.Write("in/c.txt", "B\r\nthe page b.txt would replace an article");
  dir_.Write("in/z.txt", "New Name\r\nno article of that name");
  // "in/." names the input folder by another spelling, and with the "txt" extension the pages get
  // names like the articles.
  settings_.outputFolder = dir_ / "in/.";
  settings_.fileExtension = "txt";
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 3);
  EXPECT_EQ(outcome.notes, (std::vector<RunNote>{
                               {NoteKind::kPageRenamed, dir_ / "in/c.txt", "b-2.txt", "b.txt"}}));
  EXPECT_EQ(dir_.Read("in/b-2.txt"), "<h1>B</h1>the page b.txt would replace an article\r\n");
  EXPECT_EQ(dir_.Read("in/b.txt"), "A\r\nthe page a.txt would replace b.txt's neighbour");
  EXPECT_EQ(dir_.Read("in/c.txt"), "B\r\nthe page b.txt would replace an article");
  EXPECT_EQ(dir_.Read("in/a.txt"), "<h1>A</h1>the page a.txt would replace b.txt's neighbour\r\n");
  EXPECT_TRUE(dir_.Exists("in/new-name.txt"));
}

// A run on an in-memory file system, where operations can fail or act.
class MemoryRunOutputTest : public ::testing::Test {
 protected:
  MemoryRunOutputTest() {
    fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html", "%INDEXCONTENTS%");
    fs_.AddDir("/app/out");
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
  }
  RunOutcome Run(const RunControl& control = {}) {
    return CreateArticlesAndIndex(workspace_, settings_, "page.html", "index.html", control);
  }

  MemoryFileSystem fs_;
  Workspace workspace_{fs_, "/app"};
  ProjectSettings settings_;
};

TEST_F(MemoryRunOutputTest, ASecondRunWithNothingChangedWritesNothing) {
  fs_.AddFile("/app/in/1.txt", "One\r\na");
  fs_.AddFile("/app/in/2.txt", "Two\r\nb");
  ASSERT_TRUE(Run().completed());
  // Written() only grows, so an unchanged size means the second run wrote nothing.
  const std::size_t writes = fs_.Written().size();
  const RunOutcome again = Run();
  ASSERT_TRUE(again.completed());
  EXPECT_EQ(again.pagesWritten, 2);
  EXPECT_EQ(fs_.Written().size(), writes);
}

TEST_F(MemoryRunOutputTest, AFailedReplaceKeepsTheOldPageAndLeavesNoTemporaryFile) {
  fs_.AddFile("/app/in/1.txt", "One\r\nnew text");
  // Old versions of both pages stand, so a failure must leave them byte for byte.
  fs_.AddFile("/app/out/one.html", "old page");
  fs_.AddFile("/app/out/index.html", "old index");
  const struct {
    const char* what;
    Op op;
    const char* pattern;
  } cases[] = {
      {"writing the temporary file", Op::kWrite, "/app/out/.brindlemark-*.tmp"},
      {"renaming it over the page", Op::kRename, "/app/out/one.html"},
  };
  for (const auto& c : cases) {
    // Faults are cleared so that each case has only its own fault.
    fs_.ClearFaults();
    fs_.FailOnMatch(c.op, c.pattern, ENOSPC);
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.status, RunStatus::kPageWriteFailed) << c.what;
    // The reported path is the page's, not the temporary file's, in both cases.
    EXPECT_EQ(outcome.error, (FileError{FileErrorKind::kNoSpace, "/app/out/one.html",
                                        "No space left on device"}))
        << c.what;
    EXPECT_EQ(outcome.pagesWritten, 0) << c.what;
    // No temporary file remains, and the index page was not written after the failed page.
    EXPECT_EQ(MemoryFiles(fs_, "/app/out"),
              (Files{{"one.html", "old page"}, {"index.html", "old index"}}))
        << c.what;
  }
}

// Every article gets a page: the first in the list keeps the name its
// title gives, the others are numbered, and an article named like the
// index page is numbered too. Nothing but the pages and the index page is
// written.
TEST_F(MemoryRunOutputTest, CollidingNamesAreNumberedInTheOrderOfTheList) {
  fs_.AddFile("/app/in/1.txt", "Same\r\nfirst");
  fs_.AddFile("/app/in/2.txt", "Index\r\nnamed like the index page");
  fs_.AddFile("/app/in/3.txt", "SAME\r\nsecond");
  fs_.AddFile("/app/in/4.txt", "same\r\nthird");
  // Run without records, so every page is written in this run and all of them appear in Written().
  fs_.ForgetRecords();
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.pagesWritten, 4);
  EXPECT_EQ(outcome.notes,
            (std::vector<RunNote>{
                {NoteKind::kPageRenamed, "/app/in/2.txt", "index-2.html", "index.html"},
                {NoteKind::kPageRenamed, "/app/in/3.txt", "same-2.html", "same.html"},
                {NoteKind::kPageRenamed, "/app/in/4.txt", "same-3.html", "same.html"},
            }));
  EXPECT_EQ(fs_.Contents("/app/out/same.html"), "<h1>Same</h1>first\r\n");
  EXPECT_EQ(fs_.Contents("/app/out/same-3.html"), "<h1>same</h1>third\r\n");
  // Pages are written in the order of the article list, and the index page last.
  EXPECT_EQ(fs_.Written(),
            (std::vector<std::string>{"/app/out/same.html", "/app/out/index-2.html",
                                      "/app/out/same-2.html", "/app/out/same-3.html",
                                      "/app/out/index.html"}));
}

// Titles that leave nothing a name can hold, or only a hidden name, once
// gave "." or ".." (no file at all) or a hidden page: they are numbered.
TEST_F(MemoryRunOutputTest, ATitleThatLeavesNoNameIsNumbered) {
  // An empty title, one of only a 4-byte UTF-8 sequence, ".", "..", and a name starting with ".".
  for (const char* title : {"", "\xF0\x9F\x98\x80", ".", "..", ".hidden"}) {
    // A fresh file system for each title, so pages of an earlier title cannot collide with this
    // one's.
    MemoryFileSystem fs;
    fs.AddFile("/app/ArticleTemplates/page.html", "%ARTICLETITLE%");
    fs.AddFile("/app/IndexTemplates/index.html", "%INDEXCONTENTS%");
    fs.AddDir("/app/out");
    fs.AddFile("/app/in/1.txt", "Fine\r\nbody");
    fs.AddFile("/app/in/2.txt", std::string(title) + "\r\nbody");
    // With an empty extension the names end in "." ("fine."), so a title of "." or ".." would have
    // left no file name at all.
    settings_.fileExtension = "";
    const RunOutcome outcome =
        CreateArticlesAndIndex(Workspace(fs, "/app"), settings_, "page.html", "index.html");
    ASSERT_TRUE(outcome.completed()) << title;
    EXPECT_EQ(outcome.pagesWritten, 2) << title;
    // Numbering such a title as "article-2." adds no note.
    EXPECT_TRUE(outcome.notes.empty()) << title;
    EXPECT_EQ(MemoryFiles(fs, "/app/out"),
              (Files{{"fine.", "Fine\r\n"},
                     {"article-2.", std::string(title) + "\r\n"},
                     {"index.", "<a href=\"fine.\">Fine</a><br>\r\n<a href=\"article-2.\">" +
                                    std::string(title) + "</a><br>\r\n\r\n"}}))
        << title;
  }
}

// Stops the run as the third page is about to be written, and records what
// the observer saw.
class StopAtThirdPage : public RunObserver {
 public:
  void RunStarted(int articles) override { started = articles; }
  // Worker threads may report at the same time, so progress is guarded by the mutex. The run reads
  // cancel through the RunControl it is given.
  void ArticleDone(int done, int articles) override {
    std::lock_guard lock(mutex);
    progress.emplace_back(done, articles);
  }
  std::atomic<bool> cancel{false};
  int started = -1;
  std::mutex mutex;
  std::vector<std::pair<int, int>> progress;
};

TEST_F(MemoryRunOutputTest, ACancelledRunLeavesWholePagesAndTheOldIndex) {
  for (int i = 1; i <= 9; ++i)
    fs_.AddFile("/app/in/" + std::to_string(i) + ".txt", "Page " + std::to_string(i) + "\r\nx");
  fs_.AddFile("/app/out/index.html", "old index");
  StopAtThirdPage watch;
  // The hook runs before each file operation, so cancel is set just before page-3's bytes are
  // written.
  fs_.SetBeforeEach([&](Op op, const std::string& path) {
    if (op == Op::kWrite && path == "/app/out/page-3.html") watch.cancel = true;
  });
  for (int threads : {1, 3}) {
    // The control holds the observer, the cancel flag, and the thread count.
    const RunOutcome outcome = Run({&watch, &watch.cancel, threads});
    EXPECT_EQ(outcome.status, RunStatus::kCancelled) << threads;
    // The page whose write had begun is still finished, but no later page is started, whatever the
    // number of threads.
    EXPECT_EQ(outcome.pagesWritten, 3) << "the page in progress is finished";
    EXPECT_EQ(MemoryFiles(fs_, "/app/out"),
              (Files{{"page-1.html", "<h1>Page 1</h1>x\r\n"},
                     {"page-2.html", "<h1>Page 2</h1>x\r\n"},
                     {"page-3.html", "<h1>Page 3</h1>x\r\n"},
                     {"index.html", "old index"}}))
        << threads;
    // The run announced all 9 articles before it stopped, and reported progress only for the three
    // done.
    EXPECT_EQ(watch.started, 9);
    EXPECT_EQ(watch.progress, (std::vector<std::pair<int, int>>{{1, 9}, {2, 9}, {3, 9}}));
    // The three pages are removed and the flags are reset, so the run with 3 threads starts from
    // the same state as the first.
    fs_.RemoveFile("/app/out/page-1.html", nullptr);
    fs_.RemoveFile("/app/out/page-2.html", nullptr);
    fs_.RemoveFile("/app/out/page-3.html", nullptr);
    watch.cancel = false;
    watch.progress.clear();
  }
}

// The same site, whatever the number of threads: the pages, their
// numbering, the index order, which of two colliding pages is numbered,
// and the notes.
class ThreadsTest : public ::testing::Test {
 protected:
  // The output folder's files and the run's outcome, kept together for comparison.
  struct Result {
    Files files;
    RunOutcome outcome;
  };
  Result Build(const ProjectSettings& base, int threads, const std::string& article,
               const std::string& index) {
    // Each build writes to a new folder (out1, out2, ...), so no run sees another's pages or
    // records.
    const std::string out = dir_ / ("out" + std::to_string(++runs_));
    std::filesystem::create_directories(out);
    ProjectSettings settings = base;
    settings.outputFolder = out;
    RunControl control;
    control.threads = threads;
    Result result;
    result.outcome = CreateArticlesAndIndex(workspace_, settings, article, index, control);
    result.files = FolderFiles(out);
    return result;
  }
  void ExpectSameForEveryThreadCount(const ProjectSettings& settings, const std::string& article,
                                     const std::string& index, int pages) {
    // The single-threaded build is the reference that every other thread count must match exactly.
    const Result one = Build(settings, 1, article, index);
    ASSERT_TRUE(one.outcome.completed()) << static_cast<int>(one.outcome.status);
    EXPECT_EQ(one.outcome.pagesWritten, pages);
    for (int threads : {2, 4}) {
      const Result many = Build(settings, threads, article, index);
      EXPECT_EQ(many.files, one.files) << threads << " threads";
      EXPECT_EQ(many.outcome.pagesWritten, one.outcome.pagesWritten);
      EXPECT_EQ(many.outcome.notes, one.outcome.notes);
    }
  }

  TempDir dir_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  int runs_ = 0;
};

TEST_F(ThreadsTest, TheExampleSite) {
  for (const char* folder : {"Input", "ArticleTemplates", "IndexTemplates"})
    std::filesystem::copy(std::string(BRINDLEMARK_EXAMPLES_DIR) + "/" + folder, dir_ / folder);
  ProjectSettings settings;
  settings.inputFolder = dir_ / "Input";
  settings.snippetLength = 3;
  settings.alphabetize = 1;
  ExpectSameForEveryThreadCount(settings, "classic.html", "classic-index.html", 7);
}

TEST_F(ThreadsTest, AGeneratedCorpusWithDuplicatesAndSkippedFiles) {
  dir_.Write("ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT% %ARTICLEKEYWORD%");
  dir_.Write("IndexTemplates/index.html", "%INDEXCONTENTS%");
  int pages = 0;
  // A repeated title gives a numbered page to the later article.
  for (int i = 0; i < 500; ++i) {
    std::string text;
    // A text of one line is no article and is passed over; pages counts only the others.
    if (i % 17 == 0) {
      text = "a title alone";  // skipped
    } else {
      // Every seventh title repeats an earlier one; titles come in several
      // scripts and both encodings, made ASCII for their names on the workers.
      const char* words[] = {"Title ", "Caf\xC3\xA9 ", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7 ",
                             "Caf\xE9 "};
      // A multiple of 7 reuses the number of article i/7, so its title repeats that one: i = 14
      // gives number 2, the title of article 2.
      const int number = i % 7 == 0 ? i / 7 : i;
      text = words[number % 4] + std::to_string(number) + "\r\nBody of article " +
             std::to_string(i) + "\r\nsecond line <em>" + std::string(i % 50, 'x') + "</em>";
      ++pages;
    }
    dir_.Write("in/a" + std::to_string(i) + ".txt", text);
  }
  ProjectSettings settings;
  settings.inputFolder = dir_ / "in";
  settings.snippetLength = 1;
  for (const bool alphabetize : {false, true}) {
    settings.alphabetize = alphabetize;
    // Single spacing is switched together with alphabetizing, so both settings are covered in each
    // naming mode.
    settings.singleSpaced = alphabetize;
    settings.outputNaming = OutputNaming{kNamingHyphenated, "Hyphenated (sample-keyword.html)"};
    ExpectSameForEveryThreadCount(settings, "page.html", "index.html", pages);
    settings.outputNaming = OutputNaming{kNamingCustomPrefix, "Article"};
    ExpectSameForEveryThreadCount(settings, "page.html", "index.html", pages);
  }
}

}  // namespace
}  // namespace bm
