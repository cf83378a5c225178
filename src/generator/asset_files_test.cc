// The site's other files: which travel with it, how their names meet the
// pages', what a rerun does with them, and the links that name nothing.
#include "generator/asset_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "generator/generator.h"
#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using testing::TempDir;
using Files = std::map<std::string, std::string>;
using Op = MemoryFileSystem::Op;

// Each row is an address, the site's path and the name expected back. For example, "/blog%2F/x"
// with "/blog/" decodes to "/blog//x", which starts with the root "/blog/". Taking those 6 bytes
// away leaves "/x", and stripping leading slashes gives "x". "/blog" is local because "/blog" plus
// "/" equals the root.
TEST(LocalLinkNameTest, LocalAddressesAndTheRest) {
  const struct {
    std::string_view address;
    std::string_view site_path;
    std::optional<std::string> name;
  } cases[] = {
      {"img/a.png", "", "img/a.png"},
      {"./css/../css/site.css", "", "css/site.css"},
      {"files/report%20final.pdf?download=1#page=2", "", "files/report final.pdf"},
      {"  about.html  ", "", "about.html"},
      {"img/", "", "img"},
      {"CNAME", "", "CNAME"},
      {"/img/a.png", "/", "img/a.png"},
      {"/blog/img/a.png", "/blog/", "img/a.png"},
      {"/blog", "/blog/", ""},
      {"/blog%2F/x", "/blog/", "x"},
      {"./", "", ""},
      // Not a local file's address.
      {"/other/a.png", "/blog/", std::nullopt},
      {"https://example.com/a.png", "", std::nullopt},
      {"mailto:me@example.com", "", std::nullopt},
      {"data:image/png;base64,AAAA", "", std::nullopt},
      {"//cdn.example.com/x.js", "", std::nullopt},
      {"#section", "", std::nullopt},
      {"", "", std::nullopt},
      {"?page=2", "", std::nullopt},
      {"../outside.png", "", std::nullopt},
      {"a/../../outside.png", "", std::nullopt},
      {"a%00b.png", "", std::nullopt},
  };
  // Streaming the address into the failure names the row that failed, since the table itself gives
  // no names.
  for (const auto& c : cases)
    EXPECT_EQ(LocalLinkName(c.address, c.site_path), c.name) << c.address;
}

// An application folder on the disk with both template folders, an input
// folder and an output folder, and a place for the build record.
class AssetRunTest : public ::testing::Test {
 protected:
  // page.html links to page.css beside it, and index.html links to style/index.css in a subfolder.
  // These are template links, so both files are copied with the site under those names. Each test
  // writes its own input files under "in/".
  AssetRunTest() {
    dir_.Write("ArticleTemplates/page.html",
               "<link rel=\"stylesheet\" href=\"page.css\"><h1>%ARTICLETITLE%</h1>%ARTICLETEXT%"
               "<a href=\"%INDEXFILENAME%\">all</a>");
    dir_.Write("ArticleTemplates/page.css", "h1 { color: teal }");
    dir_.Write("IndexTemplates/index.html",
               "<link rel=\"stylesheet\" href=\"style/index.css\"><ul>%INDEXCONTENTS%</ul>");
    dir_.Write("IndexTemplates/style/index.css", "ul { margin: 0 }");
    dir_.MakeDir("out");
    settings_.inputFolder = dir_ / "in";
    settings_.outputFolder = dir_ / "out";
  }

  // The template names are given relative to the ArticleTemplates and IndexTemplates folders
  // written above.
  RunOutcome Run() {
    return CreateArticlesAndIndex(workspace_, settings_, "page.html", "index.html");
  }

  // Every file under the output folder, by its path there.
  Files Output() const {
    // Keys are paths relative to the output folder. dir_.Read takes a path relative to the
    // temporary folder, hence the second relative().
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "out"))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), dir_ / "out").string()] =
            dir_.Read(std::filesystem::relative(entry.path(), dir_.path()).string());
    return files;
  }

  // Keeps the run's notes of one kind in the order the run gave them, so whole lists can be
  // compared.
  static std::vector<RunNote> NotesOf(const RunOutcome& outcome, NoteKind kind) {
    std::vector<RunNote> notes;
    for (const RunNote& note : outcome.notes)
      if (note.kind == kind) notes.push_back(note);
    return notes;
  }

  TempDir dir_;
  // The real file system over the temporary folder, with the build records under "records".
  Workspace workspace_{RealFileSystem(), dir_.path(), dir_ / "records"};
  ProjectSettings settings_;
};

// Each private name (dot files, .git, the .bkx project, the "~" backup), each article in a
// subfolder, and the link leading outside must stay out. Each plain file and each link inside must
// go in.
TEST_F(AssetRunTest, WhatTravelsWithTheSite) {
  dir_.Write("in/photo.md", "# Photo\n\n![a picture](img/pic3.png) and [the report](files/r.pdf)\n");
  dir_.Write("in/about.txt", "About\r\n<img src=\"img/missing.png\"> <a href=\"#top\">top</a>");
  dir_.Write("in/img/pic3.png", "PNG3");
  dir_.Write("in/files/r.pdf", "PDF");
  dir_.Write("in/files/deep/er/note.bin", std::string("\0\x01\x02", 3));
  dir_.Write("in/CNAME", "example.com\n");
  dir_.Write("in/about.html", "hand-written, but a page has its name");
  dir_.Write("in/.secret", "hidden");
  dir_.Write("in/.git/config", "[core]");
  dir_.Write("in/img/.hidden.png", "hidden");
  dir_.Write("in/drafts/next.txt", "Next\r\nnot yet");
  dir_.Write("in/drafts/later.md", "# Later\n\nnot yet");
  dir_.Write("in/site.bkx", "a project with local paths");
  dir_.Write("in/notes.txt~", "a backup");
  dir_.Write("outside/secret.txt", "not the site's");
  dir_.Write("outside/data.bin", "not the site's");
  // logo.png is a link to a file inside the input folder. The walk copies the file it names, so
  // the copy holds "PNG3".
  ASSERT_EQ(::symlink((dir_ / "in/img/pic3.png").c_str(), (dir_ / "in/logo.png").c_str()), 0);
  // leak.bin leads outside the input folder, so it is never read. It surfaces only as a
  // kLinkOutside note.
  ASSERT_EQ(::symlink((dir_ / "outside/data.bin").c_str(), (dir_ / "in/leak.bin").c_str()), 0);
  // The output folder inside the input folder is never copied into itself.
  settings_.outputFolder = dir_ / "in/public";
  dir_.MakeDir("in/public");

  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  // Output() reads "out", so this output folder is read by hand.
  Files out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "in/public"))
    if (entry.is_regular_file())
      out[std::filesystem::relative(entry.path(), dir_ / "in/public").string()] =
          dir_.Read(std::filesystem::relative(entry.path(), dir_.path()).string());
  std::set<std::string> names;
  for (const auto& [name, bytes] : out) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"about.html", "photo.html", "index.html", "page.css",
                                          "style/index.css",
                                          "img/pic3.png", "files/r.pdf",
                                          "files/deep/er/note.bin", "CNAME", "logo.png"}));
  EXPECT_EQ(out["img/pic3.png"], "PNG3");
  EXPECT_EQ(out["logo.png"], "PNG3");  // a link inside the folder, as the file it names
  EXPECT_EQ(out["files/deep/er/note.bin"], std::string("\0\x01\x02", 3));
  EXPECT_EQ(out["page.css"], "h1 { color: teal }");  // the template's own stylesheet
  EXPECT_NE(out["about.html"].find("<h1>About</h1>"), std::string::npos);  // the page's
  EXPECT_EQ(out["style/index.css"], "ul { margin: 0 }");
  // Seven assets: the five plain input files (pic3.png, r.pdf, note.bin, CNAME, logo.png) and the
  // two template stylesheets. in/about.html is not counted, because its name goes to a page.
  EXPECT_EQ(outcome.filesCopied, 7);
  EXPECT_EQ(outcome.filesCopiedUpToDate, 0);

  // The page made from about.txt claims "about.html", so the hand-written file of that name is
  // noted and not copied.
  EXPECT_EQ(NotesOf(outcome, NoteKind::kFileNameTaken),
            (std::vector<RunNote>{{NoteKind::kFileNameTaken, dir_ / "in/about.html", "about.html"}}));
  EXPECT_EQ(NotesOf(outcome, NoteKind::kLinkOutside),
            (std::vector<RunNote>{{NoteKind::kLinkOutside, dir_ / "in/leak.bin"}}));
  // drafts/next.txt and drafts/later.md are article files in a subfolder. They give one note with
  // a count of 2.
  const std::vector<RunNote> in_subfolders = NotesOf(outcome, NoteKind::kArticlesInSubfolders);
  ASSERT_EQ(in_subfolders.size(), 1u);
  EXPECT_EQ(in_subfolders[0].count, 2);
  // The one link that names nothing, with its page; none for the good ones.
  EXPECT_EQ(NotesOf(outcome, NoteKind::kBrokenLink),
            (std::vector<RunNote>{
                {NoteKind::kBrokenLink, dir_ / "in/public/about.html", "img/missing.png"}}));
}

// A different inode shows the output is a copy, not a hard link. Writing through it therefore
// cannot reach the input.
TEST_F(AssetRunTest, ACopyIsNoLinkToItsSource) {
  dir_.Write("in/a.txt", "A\r\nbody");
  dir_.Write("in/style.css", "body { color: red }");
  ASSERT_TRUE(Run().completed());
  const std::string copy = dir_ / "out/style.css";
  struct stat from, to;
  ASSERT_EQ(::stat((dir_ / "in/style.css").c_str(), &from), 0);
  ASSERT_EQ(::stat(copy.c_str(), &to), 0);
  EXPECT_NE(from.st_ino, to.st_ino);
  // Editing the output never changes the input.
  dir_.Write("out/style.css", "edited in place");
  EXPECT_EQ(dir_.Read("in/style.css"), "body { color: red }");
}

// All three pages use the template, yet "gone.css" is noted once, against the template's own path.
// The https script has a scheme, so it is never checked.
TEST_F(AssetRunTest, TheTemplatesBrokenLinksAreNotedOnce) {
  dir_.Write("ArticleTemplates/page.html",
             "<link rel=\"stylesheet\" href=\"gone.css\"><script src=\"https://x.org/a.js\">"
             "</script>%ARTICLETITLE%%ARTICLETEXT%");
  for (const char* name : {"a", "b", "c"}) dir_.Write(std::string("in/") + name + ".txt", "T\r\nb");
  const RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(NotesOf(outcome, NoteKind::kBrokenLink),
            (std::vector<RunNote>{
                {NoteKind::kBrokenLink, dir_ / "ArticleTemplates/page.html", "gone.css"}}));
}

// Runs over a large site in memory: what a rerun reads and writes.
class AssetRerunTest : public ::testing::Test {
 protected:
  // Enough images that a rerun reading or writing each unchanged file would show up plainly in the
  // operation log below.
  static constexpr int kImages = 20000;

  void SetUp() override {
    // The templates link to nothing, so every copied file in this fixture is one of the images.
    fs_.AddFile("/app/ArticleTemplates/page.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    fs_.AddFile("/app/IndexTemplates/index.html", "<ul>%INDEXCONTENTS%</ul>");
    fs_.AddDir("/app/out");
    // Twenty Markdown articles, each linking to the image with its own number.
    for (int i = 0; i < 20; ++i)
      fs_.AddFile("/app/in/" + std::to_string(i) + ".md",
                  "# Article " + std::to_string(i) + "\n\n![](img/" + std::to_string(i) + ".png)\n");
    for (int i = 0; i < kImages; ++i)
      fs_.AddFile("/app/in/img/" + std::to_string(i) + ".png", "PNG" + std::to_string(i));
    settings_.inputFolder = "/app/in";
    settings_.outputFolder = "/app/out";
    // Every file system operation is logged by kind and path. ops_ is touched only under mu_, here
    // and in Run and Ops.
    fs_.SetBeforeEach([this](Op op, const std::string& path) {
      std::lock_guard lock(mu_);
      ops_[op].push_back(path);
    });
  }

  // Clearing the log first leaves only this run's operations in it. Each run builds a new
  // Workspace, with its record under /cache.
  RunOutcome Run() {
    {
      std::lock_guard lock(mu_);
      ops_.clear();
    }
    return CreateArticlesAndIndex(Workspace(fs_, "/app", "/cache"), settings_, "page.html",
                                  "index.html");
  }

  // Paths of one kind of operation that start with `under`. Passing "/app/in/" or "/app/out/"
  // keeps other folders out.
  std::vector<std::string> Ops(Op op, std::string_view under) {
    std::lock_guard lock(mu_);
    std::vector<std::string> paths;
    for (const std::string& path : ops_[op])
      if (path.starts_with(under)) paths.push_back(path);
    return paths;
  }

  MemoryFileSystem fs_;
  ProjectSettings settings_;
  std::mutex mu_;
  std::map<Op, std::vector<std::string>> ops_;
};

TEST_F(AssetRerunTest, OnlyWhatChangedIsCopiedAndNothingElse) {
  RunOutcome first = Run();
  ASSERT_TRUE(first.completed());
  EXPECT_EQ(first.filesCopied, kImages);
  EXPECT_EQ(*fs_.Contents("/app/out/img/19999.png"), "PNG19999");

  // Nothing changed: no file read, none written.
  RunOutcome unchanged = Run();
  ASSERT_TRUE(unchanged.completed());
  EXPECT_EQ(unchanged.filesChanged, 0);
  EXPECT_EQ(unchanged.filesCopiedUpToDate, kImages);
  EXPECT_EQ(Ops(Op::kRead, "/app/in/"), std::vector<std::string>{});
  EXPECT_EQ(Ops(Op::kWrite, "/app/out/"), std::vector<std::string>{});

  // One image touched: that file is copied, and no page is written.
  fs_.AddFile("/app/in/img/7.png", "NEW7");
  RunOutcome touched = Run();
  ASSERT_TRUE(touched.completed());
  EXPECT_EQ(touched.copiedNames, std::vector<std::string>{"img/7.png"});
  EXPECT_EQ(touched.pagesUpdated, 0);
  EXPECT_EQ(touched.filesChanged, 1);
  EXPECT_EQ(*fs_.Contents("/app/out/img/7.png"), "NEW7");
  // Only the changed source is read; the other 19999 images and the articles are not.
  EXPECT_EQ(Ops(Op::kRead, "/app/in/"), std::vector<std::string>{"/app/in/img/7.png"});

  // One removed: its copy goes, as it was left.
  fs_.RemoveFile("/app/in/img/8.png", nullptr);
  RunOutcome removed = Run();
  ASSERT_TRUE(removed.completed());
  EXPECT_FALSE(fs_.Contents("/app/out/img/8.png"));
  EXPECT_EQ(removed.filesCopied, kImages - 1);

  // A copy someone changed by hand is kept when its source goes.
  fs_.AddFile("/app/out/img/9.png", "edited by hand");
  fs_.RemoveFile("/app/in/img/9.png", nullptr);
  ASSERT_TRUE(Run().completed());
  EXPECT_EQ(*fs_.Contents("/app/out/img/9.png"), "edited by hand");
}

}  // namespace
}  // namespace bm
