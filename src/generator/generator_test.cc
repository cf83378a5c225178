/*
 * Tests whole generation runs on the real disk through CreateArticlesAndIndex, each in its own
 * temporary application folder. RunTest lays out both template folders, an input folder and an
 * output folder, and points the settings at in and out. Each test writes articles, adjusts
 * settings, runs, and then compares every file of the output folder byte for byte. Output reads
 * only the top level of the output folder, so a stray page or leftover temporary file shows up as
 * an extra entry. Tests that loop over cases reuse one fixture, so they clear or rewrite folders
 * between cases when earlier output could mislead.
 */
#include "generator/generator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/temp_dir.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using testing::TempDir;
using Files = std::map<std::string, std::string>;

// An application folder with both template folders, an input folder and an
// output folder, all in a temporary folder.
class RunTest : public ::testing::Test {
 protected:
  // Both template folders sit under the application folder that workspace_ points at, and the run
  // finds the selected templates there by file name.
  RunTest() {
    dir_.MakeDir("ArticleTemplates");
    dir_.MakeDir("IndexTemplates");
    dir_.MakeDir("in");
    dir_.MakeDir("out");
    // The article template has no final line break, yet every page below ends in CR LF: the run
    // appends one to each page and index page, as the empty-template test also shows.
    dir_.Write("ArticleTemplates/page.html", "[%ARTICLETITLE%]\r\n%ARTICLETEXT%");
    dir_.Write("IndexTemplates/index.html", "<ul>\r\n%INDEXCONTENTS%</ul>");
    settings_.inputFolder = dir_ / "in";
    settings_.outputFolder = dir_ / "out";
  }
  // Both template names default to the fixture's templates; passing std::nullopt makes the run
  // report the missing selection instead.
  RunOutcome Run(std::optional<std::string> article = "page.html",
                 std::optional<std::string> index = "index.html") {
    return CreateArticlesAndIndex(workspace_, settings_, article, index);
  }

  // Every file of the output folder with its bytes.
  Files Output() const {
    Files files;
    // Only the top level is read and only regular files are kept, so a folder inside out/ never
    // appears, but a leftover temporary file would.
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "out"))
      if (entry.is_regular_file())
        files[entry.path().filename().string()] =
            dir_.Read("out/" + entry.path().filename().string());
    return files;
  }

  // Checks status and page count only; each test compares the bytes itself.
  void ExpectComplete(const RunOutcome& outcome, int pages) {
    EXPECT_EQ(outcome.status, RunStatus::kCompleted);
    EXPECT_EQ(outcome.pagesWritten, pages);
  }

  TempDir dir_;
  // Must stay after dir_: members are built in declaration order, so dir_.path() exists only if
  // dir_ comes first.
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ProjectSettings settings_;
};

// Of the five .txt files, only three yield pages, because b.txt and e.TXT hold one line each.
// notes.markdown is no article and is copied unchanged. Pages and index entries follow file-name
// order: a, c, d.
TEST_F(RunTest, WholePageAndIndexBytes) {
  dir_.Write("ArticleTemplates/page.html",
             "<html style=\"background:#%BGCOLOR%\"><title>%ARTICLETITLE%</title>\r\n"
             "<meta name=\"keywords\" content=\"%ARTICLEKEYWORD%\">\r\n"
             "<p>%ARTICLETEXT%</p><a href=\"%INDEXFILENAME%\">Index</a> "
             "<a href=\"%URL%\">Home</a> %url% %INDEXCONTENTS%\r\n");
  dir_.Write("IndexTemplates/index.html",
             "<body bgcolor=\"#%BGCOLOR%\"><a href=\"%URL%\">Home</a>\r\n"
             "%INDEXCONTENTS%%ARTICLETITLE% %INDEXFILENAME%</body>");
  // Placeholders in the body are filled after it is placed, so %URL% and %BGCOLOR% in the text
  // come out as the URL and the colour. Body lines are joined with <br> plus CR LF, and the last
  // line break is dropped.
  dir_.Write("in/a.txt", "Green Tea\r\nSteep it %URL% briefly.\r\nThen %BGCOLOR% sip.\r\n");
  dir_.Write("in/b.txt", "Only a title line\r\n");  // one line: no page
  dir_.Write("in/c.txt", "LF title\nLF body\n");    // a lone LF ends a line too
  dir_.Write("in/d.txt", "Bold %ARTICLETEXT% Title\rLone CR body");
  dir_.Write("in/e.TXT", "Upper Case Name\r\n");  // matches "*.txt" too
  dir_.Write("in/notes.markdown", "Not\r\nan article");
  // 255 comes out as ff0000 wherever %BGCOLOR% stands, in the page and the index alike.
  settings_.backgroundColor = 255;
  settings_.homePageUrl = "http://example.com/";

  ExpectComplete(Run(), 3);
  // Lower-case %url% is no placeholder and stays. %INDEXCONTENTS% is left as is in a page, and
  // %ARTICLETITLE% and %INDEXFILENAME% are left as is in the index. The keyword is the lower-cased
  // title, and the page name drops the percent signs of the d.txt title.
  EXPECT_EQ(Output(),
            (Files{
                {"lf-title.html",
                 "<html style=\"background:#ff0000\"><title>LF title</title>\r\n"
                 "<meta name=\"keywords\" content=\"lf title\">\r\n"
                 "<p>LF body</p><a href=\"index.html\">Index</a> "
                 "<a href=\"http://example.com/\">Home</a> %url% %INDEXCONTENTS%\r\n"},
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
                 "<a href=\"lf-title.html\">LF title</a><br>\r\n"
                 "<a href=\"bold-articletext-title.html\">Bold %ARTICLETEXT% Title</a><br>\r\n"
                 "%ARTICLETITLE% %INDEXFILENAME%</body>\r\n"},
                // Any other file of the input folder travels with the site as it is.
                {"notes.markdown", "Not\r\nan article"},
            }));
}

// Whatever ends its lines, an article gives the page and index entry the
// CR LF article gives.
TEST_F(RunTest, EveryLineEndStyleGivesTheSamePageAndEntry) {
  settings_.snippetLength = 1;  // 100 characters
  const struct {
    const char* style;
    const char* bytes;
  } cases[] = {
      {"CR LF", "Tea Time\r\nFirst line.\r\nSecond line.\r\n"},
      {"LF", "Tea Time\nFirst line.\nSecond line.\n"},
      {"CR", "Tea Time\rFirst line.\rSecond line.\r"},
      {"mixed", "Tea Time\nFirst line.\r\nSecond line.\r"},
      {"byte-order mark", "\xEF\xBB\xBFTea Time\nFirst line.\nSecond line.\n"},
  };
  // Both folders are cleared for each case, so one case's page or index cannot pass for the next
  // one's.
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir_ / "in");
    std::filesystem::remove_all(dir_ / "out");
    dir_.MakeDir("out");
    dir_.Write("in/a.txt", c.bytes);
    // Every style, byte-order mark included, gives the same title and the same <br> joins in the
    // page. Each also gives a snippet that joins the body lines with one space, and the mark never
    // reaches the output.
    ExpectComplete(Run(), 1);
    EXPECT_EQ(Output(),
              (Files{{"tea-time.html", "[Tea Time]\r\nFirst line.<br>\r\nSecond line.\r\n"},
                     {"index.html",
                      "<ul>\r\n<a href=\"tea-time.html\">Tea Time</a><br>\r\n"
                      "First line. Second line.<br>\r\n</ul>\r\n"}}))
        << c.style;
  }
}

// Lower-casing and cutting work on characters: UTF-8 when the text is, and
// Windows-1252 otherwise, each text judged on its own.
TEST_F(RunTest, KeywordsAndSnippetsCountCharacters) {
  // The page shows only the keyword, so each page is the lower-cased title followed by CR LF.
  dir_.Write("ArticleTemplates/page.html", "%ARTICLEKEYWORD%");
  // Numbered names keep the page file names independent of how these non-ASCII titles would turn
  // into names.
  settings_.outputNaming = TypeOutputNaming("p");
  settings_.snippetLength = 1;  // cuts 97 characters
  // 96 ASCII characters, then "é" (two bytes in UTF-8) straddles byte 97.
  const std::string pad(96, 'x');
  dir_.Write("in/1.txt", "\xC3\x89" "COLE \xC3\x80 PARIS\r\n" + pad + "\xC3\xA9" "tail");
  dir_.Write("in/2.txt", "\xC9" "COLE \xC0 PARIS\r\n" + pad + "\xE9" "tail");  // Windows-1252
  // A stray Windows-1252 byte in the body leaves the UTF-8 title UTF-8.
  dir_.Write("in/3.txt", "\xC3\x89T\xC3\x89\r\nbody \xE9");
  ExpectComplete(Run(), 3);
  const Files files = Output();
  // The UTF-8 title is lower-cased character by character, and its two-byte letters stay two
  // bytes.
  EXPECT_EQ(files.at("p1.html"), "\xC3\xA9" "cole \xC3\xA0 paris\r\n");
  // The same title in Windows-1252 is lower-cased in that code page and stays single-byte.
  EXPECT_EQ(files.at("p2.html"), "\xE9" "cole \xE0 paris\r\n");
  // Only the title decides its own encoding: the stray byte in the body does not turn the title
  // into Windows-1252.
  EXPECT_EQ(files.at("p3.html"), "\xC3\xA9t\xC3\xA9\r\n");
  const std::string& index = files.at("index.html");
  // 96 x's plus one two-byte letter make 97 characters but 98 bytes; cutting at 97 bytes would
  // split the letter before the dots.
  EXPECT_NE(index.find(pad + "\xC3\xA9 . . ."), std::string::npos) << "whole character kept";
  EXPECT_NE(index.find(pad + "\xE9 . . ."), std::string::npos);
}

// With single spacing the "<br>" goes before every entry but the first of
// the index as listed, and takes no part in the order.
TEST_F(RunTest, SingleSpacedAlphabetizedIndexIsOrderedAndEven) {
  // apple is lower-case, so a plain byte order would put it after Mango and Zebra; alphabetized,
  // it comes first.
  dir_.Write("in/1.txt", "Zebra\r\nz");
  dir_.Write("in/2.txt", "apple\r\na");
  dir_.Write("in/3.txt", "Mango\r\nm");
  settings_.singleSpaced = true;
  // Both orders run into the same output folder, so the second run must replace the index whose
  // bytes changed.
  for (const int alphabetize : {1, 0}) {
    settings_.alphabetize = static_cast<std::int16_t>(alphabetize);
    ExpectComplete(Run(), 3);
    const char* expected =
        alphabetize ? "<ul>\r\n<a href=\"apple.html\">apple</a><br>\r\n"
                      "<br><a href=\"mango.html\">Mango</a><br>\r\n"
                      "<br><a href=\"zebra.html\">Zebra</a><br>\r\n</ul>\r\n"
                    : "<ul>\r\n<a href=\"zebra.html\">Zebra</a><br>\r\n"
                      "<br><a href=\"apple.html\">apple</a><br>\r\n"
                      "<br><a href=\"mango.html\">Mango</a><br>\r\n</ul>\r\n";
    EXPECT_EQ(Output().at("index.html"), expected) << alphabetize;
  }
}

// Each skipped article gets one note with its kind and path and makes no page. The not-a-file note
// comes first, even though pipe.txt lists after the numbered files.
TEST_F(RunTest, SkippedFilesAreNoted) {
  dir_.Write("in/1.txt", "Kept\r\nbody");
  dir_.Write("in/2.txt", "Only a title");
  // Zero bytes is noted as empty, a different kind from the one-line file above.
  dir_.Write("in/3.txt", "");
  // Not text: a NUL byte in the first 8 KB, wherever the line breaks fall.
  dir_.Write("in/4.txt", std::string("Looks\r\nlike text\0\x01\x02", 19));
  // A binary header with NULs in its first bytes is not text either.
  dir_.Write("in/5.txt", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 11));
  // Seven title bytes plus 8180 x's put the NUL at byte 8187, inside the first 8192, so the file
  // is not text.
  dir_.Write("in/6.txt", "Title\r\n" + std::string(8180, 'x') + std::string("\0", 1));
  // A NUL further on is a byte of a text like any other.
  dir_.Write("in/7.txt", "Late\r\n" + std::string(8200, 'x') + std::string("\0", 1));
  // A named pipe with a .txt name is listed but is noted as not a file instead of being read.
  ASSERT_EQ(::mkfifo((dir_ / "in/pipe.txt").c_str(), 0600), 0);
  const RunOutcome outcome = Run();
  ExpectComplete(outcome, 2);
  EXPECT_EQ(outcome.notes, (std::vector<RunNote>{{NoteKind::kNotAFile, dir_ / "in/pipe.txt"},
                                                  {NoteKind::kOneLine, dir_ / "in/2.txt"},
                                                  {NoteKind::kEmpty, dir_ / "in/3.txt"},
                                                  {NoteKind::kNotText, dir_ / "in/4.txt"},
                                                  {NoteKind::kNotText, dir_ / "in/5.txt"},
                                                  {NoteKind::kNotText, dir_ / "in/6.txt"}}));
  const Files files = Output();
  // Two pages and the index: no skipped file is copied across as one of the site's other files.
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files.count("late.html"), 1u);
  EXPECT_EQ(files.at("index.html"),
            "<ul>\r\n<a href=\"kept.html\">Kept</a><br>\r\n<a href=\"late.html\">Late</a><br>\r\n"
            "</ul>\r\n");
}

// A page is written in its template's encoding: a Windows-1252 article
// going into a UTF-8 page is converted; everything else passes as it is.
TEST_F(RunTest, Windows1252ArticlesInUtf8Pages) {
  // The title and body are Windows-1252; the page name cafe-creme.html is the same whichever
  // encoding the page gets.
  dir_.Write("in/1.txt", "Caf\xE9 Cr\xE8me\r\nSe\xF1or \x93quoted\x94.\r\nNext");  // Windows-1252
  dir_.Write("in/2.txt", "D\xC3\xA9j\xC3\xA0 Vu\r\n\xC3\x89t\xC3\xA9");              // UTF-8
  settings_.snippetLength = 1;
  // The expected page for the Windows-1252 article when the article template is UTF-8: title,
  // keyword and text all converted.
  const std::string utf8_page = "Caf\xC3\xA9 Cr\xC3\xA8me|caf\xC3\xA9 cr\xC3\xA8me|Se\xC3\xB1or "
                                "\xE2\x80\x9Cquoted\xE2\x80\x9D.<br>\r\nNext\r\n";
  // The expected page when the article template is not UTF-8: the article bytes pass through
  // unchanged.
  const std::string raw_page =
      "Caf\xE9 Cr\xE8me|caf\xE9 cr\xE8me|Se\xF1or \x93quoted\x94.<br>\r\nNext\r\n";
  const std::string utf8_entry = "<a href=\"cafe-creme.html\">Caf\xC3\xA9 Cr\xC3\xA8me</a><br>\r\n"
                                 "Se\xC3\xB1or \xE2\x80\x9Cquoted\xE2\x80\x9D. Next<br>\r\n";
  const std::string raw_entry = "<a href=\"cafe-creme.html\">Caf\xE9 Cr\xE8me</a><br>\r\n"
                                "Se\xF1or \x93quoted\x94. Next<br>\r\n";
  const std::string deja_entry =
      "<a href=\"deja-vu.html\">D\xC3\xA9j\xC3\xA0 Vu</a><br>\r\n\xC3\x89t\xC3\xA9<br>\r\n";
  // Title, keyword and text on one line let a single page show all three conversions at once.
  const std::string page = "%ARTICLETITLE%|%ARTICLEKEYWORD%|%ARTICLETEXT%";
  // A template counts as UTF-8 when its text holds UTF-8 or it declares utf-8 in a meta charset,
  // in any case and with or without quotes. ASCII alone, or a windows-1252 declaration, leaves the
  // article bytes as they are.
  const struct {
    const char* what;
    std::string article_prefix;
    std::string index_prefix;
    std::string page;
    std::string entry;
  } cases[] = {
      {"UTF-8 by their text", "\xE2\x9C\x93", "\xE2\x9C\x93", utf8_page, utf8_entry},
      {"UTF-8 by declaration", "<meta charset=\"utf-8\">", "<META CHARSET=UTF-8>", utf8_page,
       utf8_entry},
      {"ASCII, no declaration", "", "", raw_page, raw_entry},
      {"Windows-1252", "\xA7", "<meta charset=\"windows-1252\">\xA7", raw_page, raw_entry},
      {"only the article template UTF-8", "\xE2\x9C\x93", "", utf8_page, raw_entry},
      {"only the index template UTF-8", "", "<meta charset=utf-8>", raw_page, utf8_entry},
  };
  // Each case rewrites both templates. The UTF-8 article 2.txt must come out the same every time,
  // and the two templates are judged apart, as the last two cases show.
  for (const auto& c : cases) {
    dir_.Write("ArticleTemplates/page.html", c.article_prefix + page);
    dir_.Write("IndexTemplates/index.html", c.index_prefix + "%INDEXCONTENTS%");
    ExpectComplete(Run(), 2);
    EXPECT_EQ(dir_.Read("out/cafe-creme.html"), c.article_prefix + c.page) << c.what;
    EXPECT_EQ(dir_.Read("out/deja-vu.html"),
              c.article_prefix +
                  "D\xC3\xA9j\xC3\xA0 Vu|d\xC3\xA9j\xC3\xA0 vu|\xC3\x89t\xC3\xA9\r\n")
        << c.what;
    // The index gets one CR LF after the entries, the same final line end every page gets.
    EXPECT_EQ(dir_.Read("out/index.html"), c.index_prefix + c.entry + deja_entry + "\r\n")
        << c.what;
  }
}

// Alphabetized, the index goes by the titles as text, whatever names the
// pages: "Über" comes before "zebra", and the tenth page does not come
// between the first and the second.
TEST_F(RunTest, AlphabetizeGoesByTitle) {
  const char* titles[] = {"zebra", "\xC3\x9C" "ber", "Mango", "apple", "\xC3\xA9" "clair",
                          "Banana", "cherry", "date", "Fig", "grape", "Kiwi", "lime"};
  // Files a.txt to l.txt give page numbers 1 to 12 in that order, so page10 to page12 hold grape,
  // Kiwi and lime.
  for (std::size_t i = 0; i < std::size(titles); ++i)
    dir_.Write("in/" + std::string(1, static_cast<char>('a' + i)) + ".txt",
               std::string(titles[i]) + "\r\nbody");
  settings_.alphabetize = 1;
  settings_.outputNaming = TypeOutputNaming("page");
  ExpectComplete(Run(), 12);
  // Case is ignored: Banana falls between apple and cherry, and lime comes before Mango. The
  // accented clair title sorts after date.
  EXPECT_EQ(Output().at("index.html"),
            "<ul>\r\n"
            "<a href=\"page4.html\">apple</a><br>\r\n"
            "<a href=\"page6.html\">Banana</a><br>\r\n"
            "<a href=\"page7.html\">cherry</a><br>\r\n"
            "<a href=\"page8.html\">date</a><br>\r\n"
            "<a href=\"page5.html\">\xC3\xA9" "clair</a><br>\r\n"
            "<a href=\"page9.html\">Fig</a><br>\r\n"
            "<a href=\"page10.html\">grape</a><br>\r\n"
            "<a href=\"page11.html\">Kiwi</a><br>\r\n"
            "<a href=\"page12.html\">lime</a><br>\r\n"
            "<a href=\"page3.html\">Mango</a><br>\r\n"
            "<a href=\"page2.html\">\xC3\x9C" "ber</a><br>\r\n"
            "<a href=\"page1.html\">zebra</a><br>\r\n"
            "</ul>\r\n");
}

TEST_F(RunTest, NamingSchemes) {
  dir_.Write("in/1.txt", "My Top-Ten List\r\nx");
  dir_.Write("in/2.txt", "no page");
  dir_.Write("in/3.txt", "What's New?\r\ny");
  dir_.Write("in/4.txt", "R&D: 2024/25\r\nz");
  // Schemes 0, 1 and 2 join title words with a hyphen, an underscore or nothing. Apostrophes, '?',
  // '&' and ':' vanish, while '/' splits words, so 'R&D: 2024/25' gives rd-2024-25. A typed prefix
  // keeps its spaces but loses '#' and the parentheses, an empty prefix leaves bare numbers, and
  // the extension keeps its case.
  const struct {
    OutputNaming naming;
    const char* extension;
    std::vector<std::string> names;
  } cases[] = {
      {PickOutputNaming(0), "html", {"my-top-ten-list.html", "whats-new.html", "rd-2024-25.html"}},
      {PickOutputNaming(1), "html", {"my_top_ten_list.html", "whats_new.html", "rd_2024_25.html"}},
      {PickOutputNaming(2), "htm", {"mytoptenlist.htm", "whatsnew.htm", "rd202425.htm"}},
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
    // Exactly the pages plus the index, which confirms that no page was made for 2.txt.
    EXPECT_EQ(files.size(), c.names.size() + 1) << c.naming.text;
    // The index page takes the same extension as the pages.
    const std::string index = files.at("index." + std::string(c.extension));
    // The links name the pages in page order.
    size_t at = 0;
    // Each search starts where the last link was found, so the links must appear in page order,
    // not merely appear.
    for (const std::string& name : c.names) {
      at = index.find("<a href=\"" + name + "\">", at);
      EXPECT_NE(at, std::string::npos) << name;
    }
  }
}

// snippetLength picks the text under each index link. 0 gives none, 1 and 3 cut at 97 and 297
// characters followed by ' . . .', and 9 keeps the whole 400-character body uncut. Tags are
// stripped from the snippet, and body lines are joined by one space.
TEST_F(RunTest, SnippetsAlphabetizeAndSpacing) {
  dir_.Write("in/1.txt", "Banana\r\nYellow <b>and</b> long.\r\nSecond line.");
  dir_.Write("in/2.txt", "cherry\r\nRed.");
  // A title with an empty body still makes a page; its snippet is an empty line, which is the
  // second br after the Apple link.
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
      // Single spacing: every link but the first listed starts with "<br>",
      // which takes no part in the order.
      {0, 0, true, b + br + "<br>" + c + br + "<br>" + a + br + "<br>" + d + br},
      {0, 1, true, a + br + "<br>" + b + br + "<br>" + c + br + "<br>" + d + br},
      // "100 Characters" cuts 97; the dots follow only a cut.
      {1, 1, false,
       a + br + br + b + br + "Yellow and long. Second line." + br + c + br + "Red." + br + d +
           br + std::string(97, 'x') + " . . ." + br},
      {3, 0, true,
       b + br + "Yellow and long. Second line." + br + "<br>" + c + br + "Red." + br + "<br>" + a +
           br + br + "<br>" + d + br + std::string(297, 'x') + " . . ." + br},
      {9, 0, false,
       b + br + "Yellow and long. Second line." + br + c + br + "Red." + br + a + br + br + d +
           br + long_body + br},
  };
  dir_.Write("IndexTemplates/index.html", "%INDEXCONTENTS%");
  // Each case overwrites index.html in place; the pages are the same in every case.
  for (const Case& k : cases) {
    settings_.snippetLength = k.snippet_row;
    settings_.alphabetize = k.alphabetize;
    settings_.singleSpaced = k.single_spaced;
    // The two spacing flags are always set opposite here, so only those two combinations are
    // covered.
    settings_.noSpaces = !k.single_spaced;
    ExpectComplete(Run(), 4);
    EXPECT_EQ(dir_.Read("out/index.html"), k.contents + "\r\n")
        << "snippets " << k.snippet_row << " alphabetize " << k.alphabetize << " single "
        << k.single_spaced;
  }
}

// A run with articles but no pages still completes and writes an index with empty contents.
TEST_F(RunTest, NoPageStillWritesTheIndex) {
  dir_.Write("in/only.txt", "one line, no break");
  ExpectComplete(Run(), 0);
  EXPECT_EQ(Output(), (Files{{"index.html", "<ul>\r\n</ul>\r\n"}}));
}

// Empty template files are valid selections; each output is just the appended CR LF.
TEST_F(RunTest, EmptyTemplatesAreTemplates) {
  dir_.Write("ArticleTemplates/empty.htm", "");
  dir_.Write("IndexTemplates/empty.htm", "");
  dir_.Write("in/1.txt", "A\r\nb");
  ExpectComplete(Run("empty.htm", "empty.htm"), 1);
  EXPECT_EQ(Output(), (Files{{"a.html", "\r\n"}, {"index.html", "\r\n"}}));
}

// Folder and template names given in a different case still resolve to in, out, page.html and
// index.html.
TEST_F(RunTest, FoldersAndTemplatesFoundWithoutRegardToCase) {
  dir_.Write("in/1.txt", "A\r\nb");
  settings_.inputFolder = dir_ / "IN";
  settings_.outputFolder = dir_ / "Out";
  ExpectComplete(Run("PAGE.HTML", "Index.Html"), 1);
  // The output lands in the existing lower-case out folder.
  EXPECT_EQ(Output(), (Files{{"a.html", "[A]\r\nb\r\n"},
                             {"index.html", "<ul>\r\n<a href=\"a.html\">A</a><br>\r\n</ul>\r\n"}}));
}

// An earlier page of the same name is replaced. keep.css keeps its bytes and its modification time
// to the nanosecond, and sub/ is left alone.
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

// Each case must stop before writing anything: out/ keeps only old.html and no page is counted.
// When nothing is valid, the article template is reported first.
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
    RunStatus status;
    // Names what failed: the input folder with no articles, the bad extension or the template
    // name. It is empty for a missing selection, a missing folder or a template name that is
    // empty.
    std::string subject;
    std::optional<FileErrorKind> error;
  } cases[] = {
      {"no article template", std::nullopt, "index.html", dir_ / "in", dir_ / "out", "html",
       RunStatus::kNoArticleTemplate, "", std::nullopt},
      {"no index template", "page.html", std::nullopt, dir_ / "in", dir_ / "out", "html",
       RunStatus::kNoIndexTemplate, "", std::nullopt},
      {"neither, the article first", std::nullopt, std::nullopt, missing, missing, "a/b",
       RunStatus::kNoArticleTemplate, "", std::nullopt},
      {"no input folder", "page.html", "index.html", missing, dir_ / "out", "html",
       RunStatus::kInputFolderMissing, "", std::nullopt},
      {"no output folder", "page.html", "index.html", dir_ / "in", missing, "html",
       RunStatus::kOutputFolderMissing, "", std::nullopt},
      {"an input line naming a file", "page.html", "index.html", dir_ / "in/1.txt", dir_ / "out",
       "html", RunStatus::kInputFolderMissing, "", std::nullopt},
      {"an output line naming a file", "page.html", "index.html", dir_ / "in",
       dir_ / "out/old.html", "html", RunStatus::kOutputFolderMissing, "", std::nullopt},
      {"no articles", "page.html", "index.html", dir_ / "ArticleTemplates", dir_ / "out", "html",
       RunStatus::kNoArticles, dir_ / "ArticleTemplates", std::nullopt},
      {"extension with /", "page.html", "index.html", dir_ / "in", dir_ / "out", "x/../../y",
       RunStatus::kBadExtension, "x/../../y", std::nullopt},
      {"extension with \\", "page.html", "index.html", dir_ / "in", dir_ / "out", "a\\b",
       RunStatus::kBadExtension, "a\\b", std::nullopt},
      {"extension with NUL", "page.html", "index.html", dir_ / "in", dir_ / "out",
       std::string("ht\0ml\0", 6), RunStatus::kBadExtension, std::string("ht\0ml\0", 6),
       std::nullopt},
      {"article template missing", "gone.html", "index.html", dir_ / "in", dir_ / "out", "html",
       RunStatus::kArticleTemplateUnreadable, "gone.html", FileErrorKind::kNotFound},
      {"index template missing", "page.html", "gone.html", dir_ / "in", dir_ / "out", "html",
       RunStatus::kIndexTemplateUnreadable, "gone.html", FileErrorKind::kNotFound},
      {"template is a folder", "", "index.html", dir_ / "in", dir_ / "out", "html",
       RunStatus::kArticleTemplateUnreadable, "", FileErrorKind::kOther},
  };
  for (const auto& c : cases) {
    settings_.inputFolder = c.input;
    settings_.outputFolder = c.output;
    settings_.fileExtension = c.extension;
    const RunOutcome outcome = Run(c.article, c.index);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.subject, c.subject) << c.what;
    // When an error is expected, only its kind is compared; otherwise the error must equal a
    // default FileError.
    if (c.error) {
      EXPECT_EQ(outcome.error.kind, *c.error) << c.what;
    } else {
      EXPECT_EQ(outcome.error, FileError{}) << c.what;
    }
    EXPECT_EQ(outcome.pagesWritten, 0) << c.what;
    EXPECT_FALSE(outcome.completed());
    EXPECT_EQ(Output(), (Files{{"old.html", "old"}})) << c.what;
    // As an extension, x/../../y would put index.x/../../y two levels up, at the test folder's y;
    // this checks no such file was made.
    EXPECT_FALSE(dir_.Exists("y")) << c.what;
  }
}

// Pages are written in article order, so first.html is written, then second.html hits the folder
// and the run stops. third.html and the index are never written.
TEST_F(RunTest, AFolderOnAPageNameStopsTheRun) {
  dir_.Write("in/1.txt", "First\r\na");
  dir_.Write("in/2.txt", "Second\r\nb");
  dir_.Write("in/3.txt", "Third\r\nc");
  dir_.MakeDir("out/second.html");  // a folder cannot be written as a page, even by root
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, RunStatus::kPageWriteFailed);
  // The failing write reports kOther with the page path and the system's message for a folder.
  EXPECT_EQ(outcome.error,
            (FileError{FileErrorKind::kOther, dir_ / "out/second.html", "Is a directory"}));
  EXPECT_EQ(outcome.pagesWritten, 1);
  // Output lists regular files only, so the second.html folder does not appear.
  EXPECT_EQ(Output(), (Files{{"first.html", "[First]\r\na\r\n"}}));
}

// A run on an in-memory file system, where any operation can be made to fail.
}  // namespace
}  // namespace bm
