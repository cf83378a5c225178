#include "generator/generator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"

namespace bm {
namespace {

using testing::TempDir;
using Files = std::map<std::string, std::string>;

// An application folder with both template folders, an input folder and an
// output folder, all in a temporary folder.
class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    SetAppFolder(dir_.path());
    dir_.MakeDir("ArticleTemplates");
    dir_.MakeDir("IndexTemplates");
    dir_.MakeDir("in");
    dir_.MakeDir("out");
    dir_.Write("ArticleTemplates/page.html", "[%ARTICLETITLE%]\r\n%ARTICLETEXT%");
    dir_.Write("IndexTemplates/index.html", "<ul>\r\n%INDEXCONTENTS%</ul>");
    settings_.inputFolder = dir_ / "in";
    settings_.outputFolder = dir_ / "out";
  }
  ~RunTest() override { SetAppFolder(""); }

  RunOutcome Run(std::optional<std::string> article = "page.html",
                 std::optional<std::string> index = "index.html") {
    return CreateArticlesAndIndex(settings_, article, index);
  }

  // Every file of the output folder with its bytes.
  Files Output() const {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "out"))
      if (entry.is_regular_file())
        files[entry.path().filename().string()] =
            dir_.Read("out/" + entry.path().filename().string());
    return files;
  }

  void ExpectComplete(const RunOutcome& outcome, int pages) {
    EXPECT_EQ(outcome.message, std::to_string(pages) + " article pages and 1 index page created!");
    EXPECT_EQ(outcome.title, "Complete!");
    EXPECT_EQ(outcome.icon, OutcomeIcon::kExclamation);
    EXPECT_EQ(outcome.pagesWritten, pages);
    EXPECT_TRUE(outcome.completed());
  }

  TempDir dir_;
  ProjectSettings settings_;
};

TEST_F(RunTest, WholePageAndIndexBytes) {
  dir_.Write("ArticleTemplates/page.html",
             "<html style=\"background:#%BGCOLOR%\"><title>%ARTICLETITLE%</title>\r\n"
             "<meta name=\"keywords\" content=\"%ARTICLEKEYWORD%\">\r\n"
             "<p>%ARTICLETEXT%</p><a href=\"%INDEXFILENAME%\">Index</a> "
             "<a href=\"%URL%\">Home</a> %url% %INDEXCONTENTS%\r\n");
  dir_.Write("IndexTemplates/index.html",
             "<body bgcolor=\"#%BGCOLOR%\"><a href=\"%URL%\">Home</a>\r\n"
             "%INDEXCONTENTS%%ARTICLETITLE% %INDEXFILENAME%</body>");
  dir_.Write("in/a.txt", "Green Tea\r\nSteep it %URL% briefly.\r\nThen %BGCOLOR% sip.\r\n");
  dir_.Write("in/b.txt", "Only a title line\r\n");  // one line: no page
  dir_.Write("in/c.txt", "LF title\nLF body\n");    // LF alone ends no line: no page
  dir_.Write("in/d.txt", "Bold %ARTICLETEXT% Title\rLone CR body");
  dir_.Write("in/e.TXT", "Upper Case Name\r\n");  // matches "*.txt" too
  dir_.Write("in/notes.md", "Not\r\nan article");
  settings_.backgroundColor = 255;
  settings_.homePageUrl = "http://example.com/";

  ExpectComplete(Run(), 2);
  EXPECT_EQ(Output(),
            (Files{
                {"green-tea.html",
                 "<html style=\"background:#ff0000\"><title>Green Tea</title>\r\n"
                 "<meta name=\"keywords\" content=\"green tea\">\r\n"
                 "<p>Steep it http://example.com/ briefly.<br>\r\nThen ff0000 sip.</p>"
                 "<a href=\"index.html\">Index</a> <a href=\"http://example.com/\">Home</a> %url% "
                 "%INDEXCONTENTS%\r\n"},
                // The title's placeholder is filled with the body; the body stays in place.
                {"bold-articletext-title.html",
                 "<html style=\"background:#ff0000\"><title>Bold Lone CR body Title</title>\r\n"
                 "<meta name=\"keywords\" content=\"bold %articletext% title\">\r\n"
                 "<p>Lone CR body</p><a href=\"index.html\">Index</a> "
                 "<a href=\"http://example.com/\">Home</a> %url% %INDEXCONTENTS%\r\n"},
                {"index.html",
                 "<body bgcolor=\"#ff0000\"><a href=\"http://example.com/\">Home</a>\r\n"
                 "<a href=\"green-tea.html\">Green Tea</a><br>\r\n"
                 "<a href=\"bold-articletext-title.html\">Bold %ARTICLETEXT% Title</a><br>\r\n"
                 "%ARTICLETITLE% %INDEXFILENAME%</body>\r\n"},
            }));
}

TEST_F(RunTest, NamingSchemes) {
  dir_.Write("in/1.txt", "My Top-Ten List\r\nx");
  dir_.Write("in/2.txt", "no page");
  dir_.Write("in/3.txt", "What's New?\r\ny");
  dir_.Write("in/4.txt", "R&D: 2024/25\r\nz");
  const struct {
    OutputNaming naming;
    const char* extension;
    std::vector<std::string> names;
  } cases[] = {
      {PickOutputNaming(0),
       "html",
       {"my-top-ten-list.html", "what s-new .html", "rd -2024 25.html"}},
      {PickOutputNaming(1),
       "html",
       {"my_top_ten_list.html", "what s_new .html", "rd _2024 25.html"}},
      {PickOutputNaming(2), "htm", {"mytoptenlist.htm", "what snew .htm", "rd 2024 25.htm"}},
      {TypeOutputNaming("Article"), "html", {"Article1.html", "Article2.html", "Article3.html"}},
      {TypeOutputNaming("My Page#"), "php", {"My Page1.php", "My Page2.php", "My Page3.php"}},
      {TypeOutputNaming(""), "HTML", {"1.HTML", "2.HTML", "3.HTML"}},
      // A prefix that happens to equal a caption is still a prefix.
      {TypeOutputNaming("Joined (samplekeyword.html)"),
       "html",
       {"Joined samplekeyword.html1.html", "Joined samplekeyword.html2.html",
        "Joined samplekeyword.html3.html"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir_ / "out");
    dir_.MakeDir("out");
    settings_.outputNaming = c.naming;
    settings_.fileExtension = c.extension;
    ExpectComplete(Run(), 3);
    const Files files = Output();
    for (const std::string& name : c.names) EXPECT_EQ(files.count(name), 1u) << name;
    EXPECT_EQ(files.size(), c.names.size() + 1) << c.naming.text;
    const std::string index = files.at("index." + std::string(c.extension));
    // The links name the pages in page order.
    size_t at = 0;
    for (const std::string& name : c.names) {
      at = index.find("<a href=\"" + name + "\">", at);
      EXPECT_NE(at, std::string::npos) << name;
    }
  }
}

TEST_F(RunTest, SnippetsAlphabetizeAndSpacing) {
  dir_.Write("in/1.txt", "Banana\r\nYellow <b>and</b> long.\r\nSecond line.");
  dir_.Write("in/2.txt", "cherry\r\nRed.");
  dir_.Write("in/3.txt", "Apple\r\n\r\n");  // a title and an empty body
  const std::string long_body(400, 'x');
  dir_.Write("in/4.txt", "Date\r\n" + long_body);

  struct Case {
    std::int16_t snippet_row;
    std::int16_t alphabetize;
    bool single_spaced;
    std::string contents;
  };
  const std::string a = "<a href=\"apple.html\">Apple</a>";
  const std::string b = "<a href=\"banana.html\">Banana</a>";
  const std::string c = "<a href=\"cherry.html\">cherry</a>";
  const std::string d = "<a href=\"date.html\">Date</a>";
  const std::string br = "<br>\r\n";
  const Case cases[] = {
      {0, 0, false, b + br + c + br + a + br + d + br},
      {0, 1, false, a + br + b + br + c + br + d + br},
      // Single spacing: every link but the first written starts with "<br>",
      // so the first written heads an alphabetized index.
      {0, 0, true, b + br + "<br>" + c + br + "<br>" + a + br + "<br>" + d + br},
      {0, 1, true, b + br + "<br>" + a + br + "<br>" + c + br + "<br>" + d + br},
      // "100 Characters" cuts 97.
      {1, 1, false,
       a + br + ". . ." + br + b + br + "Yellow and long.Second line.. . ." + br + c + br +
           "Red.. . ." + br + d + br + std::string(97, 'x') + ". . ." + br},
      {3, 0, true,
       b + br + "Yellow and long.Second line.. . ." + br + "<br>" + c + br + "Red.. . ." + br +
           "<br>" + a + br + ". . ." + br + "<br>" + d + br + std::string(297, 'x') + ". . ." + br},
      {9, 0, false,
       b + br + "Yellow and long.Second line.. . ." + br + c + br + "Red.. . ." + br + a + br +
           ". . ." + br + d + br + long_body + ". . ." + br},
  };
  dir_.Write("IndexTemplates/index.html", "%INDEXCONTENTS%");
  for (const Case& k : cases) {
    settings_.snippetLength = k.snippet_row;
    settings_.alphabetize = k.alphabetize;
    settings_.singleSpaced = k.single_spaced;
    settings_.noSpaces = !k.single_spaced;
    ExpectComplete(Run(), 4);
    EXPECT_EQ(dir_.Read("out/index.html"), k.contents + "\r\n")
        << "snippets " << k.snippet_row << " alphabetize " << k.alphabetize << " single "
        << k.single_spaced;
  }
}

TEST_F(RunTest, EmptyTitleDuplicatesAndCounting) {
  dir_.Write("in/1.txt", "\r\nno title");
  dir_.Write("in/2.txt", "Same\r\nfirst");
  dir_.Write("in/3.txt", "SAME\r\nsecond");  // the same file name: replaces the first
  ExpectComplete(Run(), 3);
  const Files files = Output();
  EXPECT_EQ(files.at(".html"), "[]\r\nno title\r\n");
  EXPECT_EQ(files.at("same.html"), "[SAME]\r\nsecond\r\n");
  EXPECT_EQ(files.at("index.html"),
            "<ul>\r\n<a href=\".html\"></a><br>\r\n<a href=\"same.html\">Same</a><br>\r\n"
            "<a href=\"same.html\">SAME</a><br>\r\n</ul>\r\n");
  EXPECT_EQ(files.size(), 3u);
}

TEST_F(RunTest, NoPageStillWritesTheIndex) {
  dir_.Write("in/only.txt", "one line, no break");
  ExpectComplete(Run(), 0);
  EXPECT_EQ(Output(), (Files{{"index.html", "<ul>\r\n</ul>\r\n"}}));
}

TEST_F(RunTest, EmptyTemplatesAreTemplates) {
  dir_.Write("ArticleTemplates/empty.htm", "");
  dir_.Write("IndexTemplates/empty.htm", "");
  dir_.Write("in/1.txt", "A\r\nb");
  ExpectComplete(Run("empty.htm", "empty.htm"), 1);
  EXPECT_EQ(Output(), (Files{{"a.html", "\r\n"}, {"index.html", "\r\n"}}));
}

TEST_F(RunTest, FoldersAndTemplatesFoundWithoutRegardToCase) {
  dir_.Write("in/1.txt", "A\r\nb");
  settings_.inputFolder = dir_ / "IN";
  settings_.outputFolder = dir_ / "Out";
  ExpectComplete(Run("PAGE.HTML", "Index.Html"), 1);
  EXPECT_EQ(Output(), (Files{{"a.html", "[A]\r\nb\r\n"},
                             {"index.html", "<ul>\r\n<a href=\"a.html\">A</a><br>\r\n</ul>\r\n"}}));
}

TEST_F(RunTest, OtherFilesInTheOutputFolderAreLeftAlone) {
  dir_.Write("in/1.txt", "A\r\nnew");
  dir_.Write("out/a.html", "old page");
  dir_.Write("out/keep.css", "body{}");
  dir_.MakeDir("out/sub");
  struct stat before;
  ASSERT_EQ(::stat((dir_ / "out/keep.css").c_str(), &before), 0);
  ExpectComplete(Run(), 1);
  EXPECT_EQ(dir_.Read("out/a.html"), "[A]\r\nnew\r\n");
  EXPECT_EQ(dir_.Read("out/keep.css"), "body{}");
  struct stat after;
  ASSERT_EQ(::stat((dir_ / "out/keep.css").c_str(), &after), 0);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(Output().size(), 3u);  // nothing else appeared, no temporary file left
}

TEST_F(RunTest, FailedChecksWriteNothing) {
  dir_.Write("in/1.txt", "A\r\nb");
  dir_.Write("out/old.html", "old");
  const std::string missing = dir_ / "missing";
  const struct {
    const char* what;
    std::optional<std::string> article;
    std::optional<std::string> index;
    std::string input;
    std::string output;
    std::string extension;
    const char* message;
    const char* title;
  } cases[] = {
      {"no article template", std::nullopt, "index.html", dir_ / "in", dir_ / "out", "html",
       "Please choose an article template to continue!", "Data Required!"},
      {"no index template", "page.html", std::nullopt, dir_ / "in", dir_ / "out", "html",
       "Please choose an Index template to continue!", "Data Required!"},
      {"neither, the article first", std::nullopt, std::nullopt, missing, missing, "a/b",
       "Please choose an article template to continue!", "Data Required!"},
      {"no input folder", "page.html", "index.html", missing, dir_ / "out", "html",
       "The selected input directory doesn't appear to exist anymore, please choose a valid "
       "input folder to continue!",
       "Invalid Folder!"},
      {"no output folder", "page.html", "index.html", dir_ / "in", missing, "html",
       "The selected output directory doesn't appear to exist anymore, please choose a valid "
       "output folder to continue!",
       "Invalid Folder!"},
      {"no articles", "page.html", "index.html", dir_ / "ArticleTemplates", dir_ / "out", "html",
       "No text files were found in the input directory, process cancelled!", "No Data!"},
      {"extension with /", "page.html", "index.html", dir_ / "in", dir_ / "out", "x/../../y",
       "The file extension \"x/../../y\" holds a character that a file name cannot hold "
       "(\"/\" or \"\\\"), please choose another extension to continue!",
       "Invalid Extension!"},
      {"extension with \\", "page.html", "index.html", dir_ / "in", dir_ / "out", "a\\b",
       "The file extension \"a\\b\" holds a character that a file name cannot hold "
       "(\"/\" or \"\\\"), please choose another extension to continue!",
       "Invalid Extension!"},
      {"extension with NUL", "page.html", "index.html", dir_ / "in", dir_ / "out",
       std::string("ht\0ml\0", 6),
       "The file extension \"ht\\0ml\\0\" holds a character that a file name cannot hold "
       "(a NUL character, shown as \\0), please choose another extension to continue!",
       "Invalid Extension!"},
      {"article template missing", "gone.html", "index.html", dir_ / "in", dir_ / "out", "html",
       "The selected article template \"gone.html\" could not be read (No such file or "
       "directory), process cancelled!",
       "Invalid Template!"},
      {"index template missing", "page.html", "gone.html", dir_ / "in", dir_ / "out", "html",
       "The selected index template \"gone.html\" could not be read (No such file or "
       "directory), process cancelled!",
       "Invalid Template!"},
      {"template is a folder", "", "index.html", dir_ / "in", dir_ / "out", "html", nullptr,
       "Invalid Template!"},
  };
  for (const auto& c : cases) {
    settings_.inputFolder = c.input;
    settings_.outputFolder = c.output;
    settings_.fileExtension = c.extension;
    const RunOutcome outcome = Run(c.article, c.index);
    if (c.message) {
      EXPECT_EQ(outcome.message, c.message) << c.what;
    }
    EXPECT_EQ(outcome.title, c.title) << c.what;
    EXPECT_EQ(outcome.icon, OutcomeIcon::kCritical) << c.what;
    EXPECT_EQ(outcome.pagesWritten, 0) << c.what;
    EXPECT_FALSE(outcome.completed());
    EXPECT_EQ(Output(), (Files{{"old.html", "old"}})) << c.what;
    EXPECT_FALSE(dir_.Exists("y")) << c.what;
  }
}

TEST_F(RunTest, AFolderOnAPageNameStopsTheRun) {
  dir_.Write("in/1.txt", "First\r\na");
  dir_.Write("in/2.txt", "Second\r\nb");
  dir_.Write("in/3.txt", "Third\r\nc");
  dir_.MakeDir("out/second.html");  // a folder cannot be written as a page, even by root
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.message, "The page \"" + (dir_ / "out/second.html") +
                                 "\" could not be written (Is a directory), process cancelled! "
                                 "1 article page was written before it.");
  EXPECT_EQ(outcome.title, "Write Failed!");
  EXPECT_EQ(outcome.icon, OutcomeIcon::kCritical);
  EXPECT_EQ(outcome.pagesWritten, 1);
  EXPECT_EQ(Output(), (Files{{"first.html", "[First]\r\na\r\n"}}));
}

// Fails every write whose path ends in a chosen name.
class FailingWrites : public FileSystemWrapper {
 public:
  FailingWrites(FileSystem& target, std::string name)
      : FileSystemWrapper(target), name_(std::move(name)) {}
  bool WriteFile(const std::string& path, std::string_view contents, std::string* err) override {
    if (path.ends_with("/" + name_)) {
      *err = "No space left on device";
      return false;
    }
    return FileSystemWrapper::WriteFile(path, contents, err);
  }

 private:
  std::string name_;
};

TEST_F(RunTest, AFailedIndexWriteIsNoSuccess) {
  dir_.Write("in/1.txt", "First\r\na");
  dir_.Write("in/2.txt", "Second\r\nb");
  FailingWrites fs(RealFileSystem(), "index.htm");
  ScopedFileSystem scoped(fs);
  settings_.fileExtension = "htm";
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.message, "The index page \"" + (dir_ / "out/index.htm") +
                                 "\" could not be written (No space left on device), process "
                                 "cancelled! 2 article pages were written before it.");
  EXPECT_EQ(outcome.title, "Write Failed!");
  EXPECT_EQ(outcome.pagesWritten, 2);
  EXPECT_EQ(Output().count("index.htm"), 0u);
}

TEST_F(RunTest, TheFirstPageFailing) {
  dir_.Write("in/1.txt", "First\r\na");
  FailingWrites fs(RealFileSystem(), "first.html");
  ScopedFileSystem scoped(fs);
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.title, "Write Failed!");
  EXPECT_NE(outcome.message.find("0 article pages were written before it."), std::string::npos);
  EXPECT_TRUE(Output().empty());
}

}  // namespace
}  // namespace bm
