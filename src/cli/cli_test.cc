// Runs the built brindlemark-build command on temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "live_preview/preview_server.h"
#include "tests/spawn_command.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"


namespace bm {
namespace {

using testing::TempDir;

// exit_code stays -1 when the command could not be started or did not exit normally.
struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the command with `args`, its output caught in files of `dir`.
Result RunCommand(const TempDir& dir, std::vector<std::string> args) {
  const std::string out = dir / "stdout.log", err = dir / "stderr.log";
  Result result;
  // A pid of 0 or less counts as a failed start, and the result keeps exit code -1 while the logs
  // are still read.
  const pid_t pid = testing::SpawnBuildCommand(dir, std::move(args), out, err);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  result.out = dir.Read("stdout.log");
  result.err = dir.Read("stderr.log");
  // The logs are deleted once read, so nothing from this run is left in the folder for the next
  // run.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

std::string ProjectFile(const std::string& input, const std::string& output,
                        const char* article = " 0 ",
                        const char* naming = "Hyphenated (sample-keyword.html)") {
  return std::string(article) + "\r\n 0 \r\n" + input + "\r\n" + output +
         "\r\n 0 \r\nhtml\r\n 16777215 \r\nhttp://\r\nFalse\r\nTrue\r\n" + naming +
         "\r\nNo Snippets\r\n";
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir, const std::string& folder) {
  std::map<std::string, std::string> files;
  // The keys are relative to the temporary folder, such as "out/keep.txt". A folder maps to
  // "<folder>", so empty folders still show up in comparisons.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), dir.path()).string();
    files[relative] = entry.is_regular_file() ? dir.Read(relative) : "<folder>";
  }
  return files;
}

class CommandTest : public ::testing::Test {
 protected:
  // The fixture has one article, "First Page", and the file out/keep.txt, which no article made.
  // Tests use keep.txt to show that the command leaves foreign files alone.
  CommandTest() {
    dir_.Write("app/ArticleTemplates/a.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    dir_.Write("app/IndexTemplates/i.html", "%INDEXCONTENTS%");
    dir_.Write("in/one.txt", "First Page\r\nbody");
    dir_.Write("out/keep.txt", "keep");
    dir_.Write("p.bkx", ProjectFile(dir_ / "in", dir_ / "out"));
  }
  TempDir dir_;
};

TEST_F(CommandTest, BuildsTheSite) {
  const Result r = RunCommand(dir_, {"--app-folder", dir_ / "app", dir_ / "p.bkx"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The first line counts pages created and the second counts pages actually written against those
  // already up to date.
  EXPECT_EQ(r.out,
            "1 article page and 1 index page created!\n"
            "1 article page written, 0 already up to date.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Snapshot(dir_, "out"),
            (std::map<std::string, std::string>{
                {"out/first-page.html", "<h1>First Page</h1>body\r\n"},
                {"out/index.html", "<a href=\"first-page.html\">First Page</a><br>\r\n\r\n"},
                {"out/keep.txt", "keep"}}));

  // The other spelling of the option, and a project whose line ends were converted.
  std::string lf = ProjectFile(dir_ / "in", dir_ / "out", " 0 ", "Page");
  // Dropping every CR leaves an LF-only project. The naming "Page" puts a prefix and the page
  // number in front of the extension, giving Page1.html.
  std::erase(lf, '\r');
  dir_.Write("lf.bkx", lf);
  const Result again = RunCommand(dir_, {"--app-folder=" + (dir_ / "app"), dir_ / "lf.bkx"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(dir_.Read("out/Page1.html"), "<h1>First Page</h1>body\r\n");
}

// A second run writes nothing; a gone article's page goes, unless kept.
TEST_F(CommandTest, RunsAgainDoOnlyWhatChanged) {
  const std::vector<std::string> build = {"--app-folder", dir_ / "app", dir_ / "p.bkx"};
  ASSERT_EQ(RunCommand(dir_, build).exit_code, 0);
  const auto page_time = [&] {
    return std::filesystem::last_write_time(dir_ / "out/first-page.html");
  };
  // The modification time shows whether the page was rewritten. Neither a plain second run nor one
  // with --full may touch a page whose content is unchanged.
  const auto first = page_time();
  EXPECT_EQ(RunCommand(dir_, build).exit_code, 0);
  std::vector<std::string> full = build;
  full.insert(full.begin(), "--full");
  EXPECT_EQ(RunCommand(dir_, full).exit_code, 0);
  EXPECT_EQ(page_time(), first);

  // Building with two.txt writes out/second.html. Deleting the article then leaves that page stale
  // for the two runs below.
  dir_.Write("in/two.txt", "Second\r\nbody");
  ASSERT_EQ(RunCommand(dir_, build).exit_code, 0);
  std::filesystem::remove(dir_ / "in/two.txt");
  std::vector<std::string> keep = build;
  keep.insert(keep.begin(), "--keep-stale");
  // With --keep-stale the stale page survives and nothing is reported. The following plain run
  // removes it and names it on stderr.
  EXPECT_EQ(RunCommand(dir_, keep).err, "");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out/second.html"));
  const Result removed = RunCommand(dir_, build);
  EXPECT_EQ(removed.err, "brindlemark-build: " + (dir_ / "out/second.html") +
                             ": was the page of an article that is gone; it was removed\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out/second.html"));
  // keep.txt was never an article's page, so stale-page removal must not touch it.
  EXPECT_EQ(dir_.Read("out/keep.txt"), "keep");
  // The record is kept in the cache folder, never in the output folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "cache/brindlemark"));
}

TEST_F(CommandTest, SkippedFilesAndCollisionsAreNamedOnStderr) {
  // A file with a single line is skipped. "FIRST PAGE" gives the same page name as "First Page"
  // regardless of case, so the second page gets the suffix -2.
  dir_.Write("in/title-only.txt", "Just a title\n");
  dir_.Write("in/two.txt", "FIRST PAGE\r\nagain");
  const Result r = RunCommand(dir_, {"--app-folder", dir_ / "app", dir_ / "p.bkx"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "2 article pages and 1 index page created!\n"
            "2 article pages written, 0 already up to date.\n");
  EXPECT_EQ(r.err, "brindlemark-build: " + (dir_ / "in/title-only.txt") +
                       ": holds one line only, so it is no article\n"
                       "brindlemark-build: " + (dir_ / "in/two.txt") +
                       ": gives the page name \"first-page.html\", which another page of the "
                       "site has, so its page is named \"first-page-2.html\"\n");
}

// Runs the command with its stderr on a terminal; what the terminal showed.
Result RunOnTerminal(std::vector<std::string> args) {
  // The built command's path goes first so that argv[0] is both the program to spawn and its own
  // name.
  args.insert(args.begin(), BRINDLEMARK_BUILD_COMMAND);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Result result;
  // A pseudo-terminal pair is opened: the child writes to the terminal side, and the test reads
  // what was shown from the master side.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stderr goes to the terminal and stdout to /dev/null, so only stderr's terminal-only progress
  // output is captured.
  posix_spawn_file_actions_adddup2(&actions, terminal, 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      result.exit_code = WEXITSTATUS(status);
  }
  // The test's copy of the terminal side is closed after the child has ended. The master's read
  // then ends once the buffered output is drained, instead of waiting for more.
  posix_spawn_file_actions_destroy(&actions);
  ::close(terminal);
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) result.err.append(buffer, n);
  ::close(master);
  return result;
}

TEST_F(CommandTest, ProgressOnATerminalOnlyAndNotWhenQuiet) {
  const Result shown = RunOnTerminal({"--app-folder", dir_ / "app", dir_ / "p.bkx"});
  EXPECT_EQ(shown.exit_code, 0);
  // Each progress update begins with a carriage return, so it overwrites the same line.
  EXPECT_NE(shown.err.find("\rbrindlemark-build: 1/1 articles"), std::string::npos) << shown.err;
  // The final erase-line sequence clears the progress line, so the terminal is left empty.
  EXPECT_TRUE(shown.err.ends_with("\r\033[K")) << "the line is erased at the end";

  // Both spellings of the quiet option must suppress the progress line, even on a terminal.
  for (const char* quiet : {"--quiet", "-q"}) {
    const Result r = RunOnTerminal({quiet, "--app-folder", dir_ / "app", dir_ / "p.bkx"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "") << quiet;
  }
  // Not on a terminal: the other tests see an empty stderr.
}

TEST_F(CommandTest, CtrlCStopsAfterThePageInProgress) {
  // Five thousand articles keep the run going long enough to be interrupted partway through.
  constexpr int kArticles = 5000;
  for (int i = 0; i < kArticles; ++i)
    dir_.Write("in/a" + std::to_string(i) + ".txt", "Article " + std::to_string(i) + "\r\nbody");
  // A placeholder index is planted, so the test can prove the interrupted run left it unchanged.
  dir_.Write("out/index.html", "old index");
  std::vector<std::string> args = {BRINDLEMARK_BUILD_COMMAND, "--app-folder", dir_ / "app",
                                   dir_ / "p.bkx"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string err = dir_ / "stderr.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stderr goes to a file the test reads afterwards, and stdout is discarded.
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Interrupt once the first pages are there; a command that ended before
  // that, or never writes them, fails the test.
  int status = 0;
  bool ended = false;
  const bool written = testing::WaitUntil(
      [&] {
        // Polling with WNOHANG reaps the child if it has already ended, so an early exit is
        // noticed instead of waiting the full minute.
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        return ended || dir_.Exists("out/article-1.html");
      },
      std::chrono::seconds(60), std::chrono::milliseconds(1));
  // On a timeout the child is killed and reaped, so no stray build keeps running after the failed
  // assertion.
  if (!written) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(written) << "no page written within a minute";
  // Ending before the interrupt would leave nothing to test, so the status and stderr are
  // reported.
  ASSERT_FALSE(ended) << "the command ended before it could be interrupted, with status "
                      << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": "
                      << dir_.Read("stderr.log");
  ::kill(pid, SIGINT);
  const bool stopped = testing::WaitUntil(
      [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60),
      std::chrono::milliseconds(1));
  if (!stopped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(stopped) << "Ctrl+C did not stop the command within a minute";
  // The command must catch SIGINT and exit normally, not die from the signal. Its code is 130.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 130);

  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "out")) {
    const std::string name = entry.path().filename().string();
    if (name == "index.html" || name == "keep.txt") continue;
    ASSERT_TRUE(name.starts_with("article-") && name.ends_with(".html")) << name;
    // The number sits between "article-" (8 bytes) and ".html" (5 bytes). For "article-42.html"
    // (15 bytes), substr(8, 2) gives "42".
    const std::string number = name.substr(8, name.size() - 13);
    // Every page present must be complete, which shows the interrupt lands only between pages.
    EXPECT_EQ(dir_.Read("out/" + name), "<h1>Article " + number + "</h1>body\r\n") << name;
    ++pages;
  }
  // Fewer pages than articles shows the run really stopped early.
  EXPECT_LT(pages, kArticles);
  EXPECT_EQ(dir_.Read("out/index.html"), "old index");
  // The count in the message must match the pages actually found in the folder.
  EXPECT_EQ(dir_.Read("stderr.log"),
            "Process cancelled! " + std::to_string(pages) +
                " article pages were written; the index page was not updated.\n");
}

TEST_F(CommandTest, HelpVersionAndUsage) {
  const Result version = RunCommand(dir_, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "brindlemark-build 1.2\n");
  EXPECT_EQ(version.err, "");

  for (const char* help : {"--help", "-h"}) {
    const Result r = RunCommand(dir_, {help});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Usage: brindlemark-build [OPTION]... PROJECT_FILE\n", 0),
              0u);
    EXPECT_NE(r.out.find("(default: " + std::to_string(kDefaultPreviewPort) + ","),
              std::string::npos)
        << "the live preview's default port";
    EXPECT_EQ(r.err, "");
  }

  // The usage errors are: no arguments, an unknown long option, an unknown short option, two
  // project files, --app-folder with no value after it, and an empty value given with "=".
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--bogus", dir_ / "p.bkx"},
      {"-x"},
      {dir_ / "p.bkx", dir_ / "p.bkx"},
      {dir_ / "p.bkx", "--app-folder"},
      {"--app-folder=", dir_ / "p.bkx"},
  };
  for (const auto& args : wrong) {
    const Result r = RunCommand(dir_, args);
    // Usage errors exit with 2, print nothing on stdout and show the usage text on stderr.
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: brindlemark-build"), std::string::npos) << r.err;
  }
  // Only keep.txt remains, so none of these runs wrote a page.
  EXPECT_EQ(Snapshot(dir_, "out").size(), 1u);
}

TEST_F(CommandTest, ProjectFileProblemsWriteNothing) {
  const auto before = Snapshot(dir_, "out");
  // The colour 16777216 is one past the highest allowed value.
  dir_.Write("bad-color.bkx", " 0 \r\n 0 \r\n" + (dir_ / "in") + "\r\n" + (dir_ / "out") +
                                  "\r\n 0 \r\nhtml\r\n 16777216 \r\nhttp://\r\nFalse\r\nTrue\r\n");
  // Position 1 fails because the fixture's app folder holds only one article template.
  dir_.Write("bad-template.bkx", ProjectFile(dir_ / "in", dir_ / "out", " 1 "));
  dir_.Write("short.bkx", " 0 \r\n 0 \r\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--app-folder", dir_ / "app", dir_ / "bad-color.bkx"},
       "brindlemark-build: " + (dir_ / "bad-color.bkx") +
           ": line 7: the color must be a number from 0 to 16777215, not \" 16777216 \"\n"},
      {{"--app-folder", dir_ / "app", dir_ / "bad-template.bkx"},
       "brindlemark-build: " + (dir_ / "bad-template.bkx") +
           ": line 1: article template position 1 is outside the list of 1 article templates\n"},
      {{"--app-folder", dir_ / "app", dir_ / "short.bkx"},
       "brindlemark-build: " + (dir_ / "short.bkx") + ": line 3: the line is missing\n"},
      {{"--app-folder", dir_ / "app", dir_ / "missing.bkx"},
       "brindlemark-build: " + (dir_ / "missing.bkx") +
           ": cannot be read: No such file or directory\n"},
      {{"--app-folder", dir_ / "app", dir_.path()},
       "brindlemark-build: " + dir_.path() + ": cannot be read: Is a directory\n"},
      // An application folder without templates.
      {{"--app-folder", dir_ / "in", dir_ / "p.bkx"},
       "brindlemark-build: " + (dir_ / "p.bkx") +
           ": line 1: article template position 0 is outside the list of 0 article templates\n"},
      {{"--app-folder", dir_ / "nowhere", dir_ / "p.bkx"},
       "brindlemark-build: " + (dir_ / "nowhere") + ": the application folder does not exist\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(dir_, c.args);
    // Every project-file problem exits with 2 and leaves the output folder as it was.
    EXPECT_EQ(r.exit_code, 2) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Snapshot(dir_, "out"), before) << c.err;
  }
  // A nonexistent application folder is reported and not created.
  EXPECT_FALSE(dir_.Exists("nowhere"));
}

TEST_F(CommandTest, RunFailuresPrintTheirMessage) {
  // The position -1 means no template was chosen, and this gets its own message with no program
  // prefix.
  dir_.Write("no-template.bkx", ProjectFile(dir_ / "in", dir_ / "out", "-1"));
  dir_.Write("no-output.bkx", ProjectFile(dir_ / "in", dir_ / "gone"));
  dir_.Write("no-input.bkx", ProjectFile(dir_ / "nothing", dir_ / "out"));
  dir_.Write("input-file.bkx", ProjectFile(dir_ / "in/one.txt", dir_ / "out"));
  dir_.Write("output-file.bkx", ProjectFile(dir_ / "in", dir_ / "out/keep.txt"));
  // The app folder holds no .txt or .md files, so it serves as an input folder without articles.
  dir_.Write("no-articles.bkx", ProjectFile(dir_ / "app", dir_ / "out"));
  const auto before = Snapshot(dir_, "out");
  const struct {
    const char* project;
    std::string err;
  } cases[] = {
      {"no-template.bkx", "Please choose an article template to continue!\n"},
      {"no-output.bkx",
       "brindlemark-build: " + (dir_ / "gone") + ": the output folder does not exist\n"},
      {"no-input.bkx",
       "brindlemark-build: " + (dir_ / "nothing") + ": the input folder does not exist\n"},
      // A line naming a file is a folder that does not exist.
      {"input-file.bkx",
       "brindlemark-build: " + (dir_ / "in/one.txt") + ": the input folder does not exist\n"},
      {"output-file.bkx",
       "brindlemark-build: " + (dir_ / "out/keep.txt") + ": the output folder does not exist\n"},
      {"no-articles.bkx", "No text files (*.txt or *.md) were found in the input directory \"" +
                              (dir_ / "app") + "\", process cancelled!\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(dir_, {"--app-folder", dir_ / "app", dir_ / c.project});
    // Failures found while running exit with 1, unlike the problems above, which exit with 2.
    EXPECT_EQ(r.exit_code, 1) << c.project;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Snapshot(dir_, "out"), before);
  }
  // A missing output folder is reported and not created.
  EXPECT_FALSE(dir_.Exists("gone"));

  // A page that cannot be written.
  dir_.MakeDir("out/first-page.html");
  const Result r = RunCommand(dir_, {"--app-folder", dir_ / "app", dir_ / "p.bkx"});
  EXPECT_EQ(r.exit_code, 1);
  // A folder placed where the page should go makes writing that page fail.
  EXPECT_NE(r.err.find("could not be written (Is a directory)"), std::string::npos) << r.err;
  // After a page fails, the index is not written either. No earlier run in this test wrote one.
  EXPECT_FALSE(dir_.Exists("out/index.html"));
}

// A project naming a template that is gone stops with that name, also when
// its position line is outside the list, and builds nothing with another.
TEST_F(CommandTest, ATemplateTheProjectNamesThatIsGoneStopsTheRun) {
  dir_.Write("app/ArticleTemplates/b.html", "other look");
  // The names after the project lines are the article and index templates the project expects.
  // i.html exists, so only the article template is reported.
  dir_.Write("gone.bkx", ProjectFile(dir_ / "in", dir_ / "out") + "classic.html\r\ni.html\r\n");
  // Position 9 is far outside the list, yet the run still reports the named templates, both of
  // them missing, instead of falling back to another template.
  dir_.Write("far.bkx",
             ProjectFile(dir_ / "in", dir_ / "out", " 9 ") + "classic.html\r\nplain.html\r\n");
  const auto before = Snapshot(dir_, "out");
  const std::string article = "brindlemark-build: %s: the article template \"classic.html\" is "
                              "missing from " + (dir_ / "app/ArticleTemplates") + "\n";
  const std::string index = "brindlemark-build: %s: the index template \"plain.html\" is "
                            "missing from " + (dir_ / "app/IndexTemplates") + "\n";
  auto with_project = [](std::string text, const std::string& project) {
    // Only the first "%s" is replaced with the project's path.
    return text.replace(text.find("%s"), 2, project);
  };
  const struct {
    std::string project;
    std::string err;
  } cases[] = {
      {dir_ / "gone.bkx", with_project(article, dir_ / "gone.bkx")},
      {dir_ / "far.bkx",
       with_project(article, dir_ / "far.bkx") + with_project(index, dir_ / "far.bkx")},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(dir_, {"--app-folder", dir_ / "app", c.project});
    // Missing templates exit with 1 and leave the output folder untouched.
    EXPECT_EQ(r.exit_code, 1) << c.project;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Snapshot(dir_, "out"), before);
  }
}

TEST(ExampleSiteTest, EveryLinkNamesAWrittenFile) {
  TempDir dir;
  // The example site's input and template folders are copied, so each build works on its own copy.
  for (const char* folder : {"Input", "ArticleTemplates", "IndexTemplates"})
    std::filesystem::copy(std::string(BRINDLEMARK_EXAMPLES_DIR) + "/" + folder, dir / folder);
  dir.MakeDir("Output");
  const int article_templates = 2, index_templates = 2;
  // Each of the two article templates is combined with each of the two index templates and three
  // naming schemes: twelve builds, each into a fresh Output folder.
  for (int a = 0; a < article_templates; ++a) {
    for (int i = 0; i < index_templates; ++i) {
      for (const char* naming :
           {"Hyphenated (sample-keyword.html)", "Joined (samplekeyword.html)", "Article"}) {
        std::filesystem::remove_all(dir / "Output");
        dir.MakeDir("Output");
        std::string project = ProjectFile(dir / "Input", dir / "Output", a ? " 1 " : " 0 ", naming);
        project.replace(project.find(" 0 \r\n/"), 3, i ? " 1 " : " 0 ");
        // Snippets are switched on, so the index pages also carry snippet text.
        project.replace(project.find("No Snippets"), 11, "300 Characters");
        dir.Write("Projects/example.bkx", project);
        const Result r =
            RunCommand(dir, {"--app-folder", dir.path(), dir / "Projects/example.bkx"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("7 article pages and 1 index page created!\n")) << r.out;

        // Every relative link of every page, the tag pages' too (their
        // <base> leads back to the output folder), names a file of the site.
        int links = 0;
        const std::filesystem::path output = dir / "Output";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(output)) {
          if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
          const std::string name = entry.path().lexically_relative(output).string();
          const std::string html = dir.Read("Output/" + name);
          EXPECT_EQ(html.find('%'), std::string::npos) << name << ": a placeholder was left";
          std::filesystem::path from = entry.path().parent_path();
          // A page with <base href="../"> resolves its links from the folder above its own.
          if (html.find("<base href=\"../\">") != std::string::npos) from = from.parent_path();
          static const std::regex href("href=\"([^\"]*)\"");
          for (auto it = std::sregex_iterator(html.begin(), html.end(), href);
               it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            // Absolute addresses and the bare "../" base are skipped, so only links to files of
            // the site are counted.
            if (target.find("://") != std::string::npos || target == "../") continue;
            ++links;
            // lexically_normal collapses ".." steps, so the existence check sees the real target.
            EXPECT_TRUE(std::filesystem::exists((from / target).lexically_normal()))
                << name << " links to " << target;
          }
        }
        // The index links all six or more pages and each page links back, so at least twelve links
        // are expected.
        EXPECT_GE(links, 6 + 6) << "the index links every page and every page the index";
      }
    }
  }
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

// `--publish`: the built site made equal at the project's destination.
TEST_F(CommandTest, PublishesTheBuiltSiteToAFolder) {
  // A second article is added, so that removing it later gives the publish step a deletion to
  // make.
  dir_.Write("in/two.txt", "Second Page\r\nbody");
  // A draft reaches neither the output folder nor the destination.
  dir_.Write("in/draft.txt", "---\r\ndraft: true\r\n---\r\nUnfinished\r\nsecret words");
  // The destination is set by a "PublishTo=" line after a blank line at the end of the project.
  dir_.Write("p.bkx", ProjectFile(dir_ / "in", dir_ / "out") +
                          "\r\n\r\nPublishTo=" + (dir_ / "www") + "\r\n");
  const std::vector<std::string> publish = {"--app-folder", dir_ / "app", "--publish",
                                            dir_ / "p.bkx"};
  const Result first = RunCommand(dir_, publish);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.out.find("publishing to " + (dir_ / "www")), std::string::npos) << first.out;
  // Four files: the two article pages, the index and keep.txt. The draft makes no page.
  EXPECT_NE(first.out.find("4 files uploaded"), std::string::npos) << first.out;
  // A line for each step.
  for (const char* step : {"reading the site's files\n", "comparing the site's 4 files (",
                           "sending 4 files ("})
    EXPECT_NE(first.out.find(step), std::string::npos) << step << "\n" << first.out;
  EXPECT_EQ(dir_.Read("www/second-page.html"), dir_.Read("out/second-page.html"));
  EXPECT_EQ(dir_.Read("www/keep.txt"), "keep");
  // The draft's body text must appear in no file of either the output folder or the destination.
  for (const char* folder : {"out", "www"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = dir_.Read(entry.path().lexically_relative(dir_.path()).string());
      EXPECT_EQ(bytes.find("secret"), std::string::npos) << entry.path();
    }
  }

  // One article gone: a dry run lists what would change and changes nothing.
  std::filesystem::remove(dir_ / "in/two.txt");
  std::vector<std::string> dry = publish;
  // The option goes in after the "--app-folder" pair and before "--publish".
  dry.insert(dry.begin() + 2, "--dry-run");
  const Result looked = RunCommand(dir_, dry);
  ASSERT_EQ(looked.exit_code, 0) << looked.err;
  // The dry run must list the new index as an upload and the deleted article's page as a removal.
  EXPECT_NE(looked.out.find("upload index.html\nremove second-page.html\n"), std::string::npos)
      << looked.out;
  EXPECT_TRUE(dir_.Exists("www/second-page.html"));

  // More removals than allowed: nothing changes, and the command says how
  // to allow them.
  std::vector<std::string> limited = publish;
  // A limit of zero deletions refuses the one deletion needed, and the message names the smallest
  // limit that would allow it.
  limited.insert(limited.begin() + 2, {"--max-deletes", "0"});
  const Result refused = RunCommand(dir_, limited);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("--max-deletes 1"), std::string::npos) << refused.err;
  EXPECT_TRUE(dir_.Exists("www/second-page.html"));

  const Result second = RunCommand(dir_, publish);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_NE(second.out.find("1 file uploaded"), std::string::npos) << second.out;
  // Only the index changed and second-page.html is removed, while first-page.html and keep.txt
  // stay as they are.
  EXPECT_NE(second.out.find("1 removed, 2 unchanged"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("removing 1 file the site no longer has\n"), std::string::npos)
      << second.out;
  EXPECT_FALSE(dir_.Exists("www/second-page.html"));
}

TEST_F(CommandTest, APublishWithoutAUsableDestinationSaysWhy) {
  const struct {
    std::vector<std::string> options;
    std::string destination;
    int status;
    std::string says;
  } cases[] = {
      {{"--publish"}, "", 1, "no destination is set"},
      {{"--publish"}, "gopher://example.org/", 1, "no way to publish"},
      {{"--publish"}, "sftp://me@127.0.0.1:1/www", 1, "cannot connect"},
      {{"--publish"}, dir_ / "out", 1, "it is the output folder itself"},
      {{"--publish"}, dir_ / "out/../out/www", 1, "it is inside the output folder"},
      {{"--dry-run"}, "", 2, "--dry-run needs --publish"},
      {{"--max-deletes", "3"}, "", 2, "--max-deletes needs --publish"},
      {{"--publish", "--max-deletes", "many"}, "", 2, "takes a number"},
      {{"--publish", "--watch"}, "", 2, "cannot go with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case rewrites the project, adding a PublishTo line only when the case has a
    // destination.
    dir_.Write("p.bkx", ProjectFile(dir_ / "in", dir_ / "out") +
                            (c.destination.empty() ? "" : "\r\n\r\nPublishTo=" + c.destination));
    std::vector<std::string> args = {"--app-folder", dir_ / "app"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir_ / "p.bkx");
    const Result r = RunCommand(dir_, args);
    // Destination problems exit with 1, and option combinations that are not allowed exit with 2
    // as usage errors.
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace bm
