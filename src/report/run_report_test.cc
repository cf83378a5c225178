/*
 * Checks the run texts by comparing whole sentences: the counts beside a run, the message for each
 * run status, the fragment for a range of note kinds, and the preview explanation. The Outcome
 * helper builds the RunOutcome each case needs. The table-driven tests loop over their rows with
 * EXPECT_EQ, so every row is still checked after one fails.
 */
#include "report/run_report.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

// Sets pagesWritten and pagesUpdated to the same number, so a case gives the same count whichever
// field its message reads. Tests that need the two apart override pagesUpdated afterwards.
RunOutcome Outcome(RunStatus status, int pages = 0, std::string subject = {},
                   FileError error = {}) {
  RunOutcome outcome;
  outcome.status = status;
  outcome.pagesWritten = pages;
  outcome.pagesUpdated = pages;
  outcome.subject = std::move(subject);
  outcome.error = std::move(error);
  return outcome;
}

TEST(RunReportTest, TheCountsSayWhatWasWrittenAndWhatStood) {
  RunOutcome outcome = Outcome(RunStatus::kCompleted, 48);
  // pagesWritten stays 48 while pagesUpdated is 1. The expected "1 article page written" therefore
  // shows that CountsText reads pagesUpdated and uses the singular.
  outcome.pagesUpdated = 1;
  outcome.pagesUpToDate = 47;
  EXPECT_EQ(CountsText(outcome), "1 article page written, 47 already up to date.");
  outcome.pagesUpdated = 0;
  outcome.pagesUpToDate = 48;
  EXPECT_EQ(CountsText(outcome), "0 article pages written, 48 already up to date.");
  // A site with files beside its pages counts them too.
  outcome.filesCopied = 121;
  // 121 copied with 120 up to date must read "1 file copied", because the text shows the
  // difference, not filesCopied itself.
  outcome.filesCopiedUpToDate = 120;
  EXPECT_EQ(CountsText(outcome),
            "0 article pages written, 48 already up to date. 1 file copied, 120 already up to "
            "date.");
  // Articles held back are counted.
  outcome.filesCopied = 0;
  // With filesCopied back at 0, the copied sentence drops out even though filesCopiedUpToDate is
  // still 120. Two drafts and one held post check the plural "drafts" beside the singular "post".
  outcome.notes = {{NoteKind::kDraft, "/in/a.md"},
                   {NoteKind::kHeldUntil, "/in/b.md", "2027-01-01"},
                   {NoteKind::kDraft, "/in/c.md"}};
  EXPECT_EQ(CountsText(outcome),
            "0 article pages written, 48 already up to date. Not published: 2 drafts, 1 post "
            "dated ahead.");
}

TEST(RunReportTest, EveryOutcomeInWords) {
  // One not-found error serves both unreadable-template cases. Their expected texts show the
  // template named by subject and give only the reason, never this path.
  const FileError missing{FileErrorKind::kNotFound, "/app/articletemplates/gone.html",
                          "No such file or directory"};
  // The rows come in pairs wherever a count or a character matters. Completed runs with 6 and 1
  // pages check the plural and the singular. The slash, backslash and NUL extensions reach both
  // UnsafeExtension branches. Failed page writes with 1 and 0 pages before them check "was" and
  // "were".
  const struct {
    RunOutcome outcome;
    const char* text;
  } cases[] = {
      {Outcome(RunStatus::kCompleted, 6), "6 article pages and 1 index page created!"},
      {Outcome(RunStatus::kCompleted, 1), "1 article page and 1 index page created!"},
      {Outcome(RunStatus::kNoArticleTemplate), "Please choose an article template to continue!"},
      {Outcome(RunStatus::kNoIndexTemplate), "Please choose an Index template to continue!"},
      {Outcome(RunStatus::kInputFolderMissing),
       "The selected input directory doesn't appear to exist anymore, please choose a valid "
       "input folder to continue!"},
      {Outcome(RunStatus::kOutputFolderMissing),
       "The selected output directory doesn't appear to exist anymore, please choose a valid "
       "output folder to continue!"},
      {Outcome(RunStatus::kBadExtension, 0, "x/../../y"),
       "The file extension \"x/../../y\" holds a character that a file name cannot hold "
       "(\"/\" or \"\\\"), please choose another extension to continue!"},
      {Outcome(RunStatus::kBadExtension, 0, "a\\b"),
       "The file extension \"a\\b\" holds a character that a file name cannot hold "
       "(\"/\" or \"\\\"), please choose another extension to continue!"},
      {Outcome(RunStatus::kBadExtension, 0, std::string("ht\0ml\0", 6)),
       "The file extension \"ht\\0ml\\0\" holds a character that a file name cannot hold "
       "(a NUL character, shown as \\0), please choose another extension to continue!"},
      {Outcome(RunStatus::kInputFolderUnreadable, 0, {},
               {FileErrorKind::kNoPermission, "/app/in/", "Permission denied"}),
       "The selected input directory could not be read (/app/in/: Permission denied), "
       "process cancelled!"},
      {Outcome(RunStatus::kNoArticles, 0, "/home/me/blog"),
       "No text files (*.txt or *.md) were found in the input directory \"/home/me/blog\", "
       "process cancelled!"},
      {Outcome(RunStatus::kArticleTemplateUnreadable, 0, "gone.html", missing),
       "The selected article template \"gone.html\" could not be read (No such file or "
       "directory), process cancelled!"},
      {Outcome(RunStatus::kIndexTemplateUnreadable, 0, "gone.html", missing),
       "The selected index template \"gone.html\" could not be read (No such file or "
       "directory), process cancelled!"},
      {Outcome(RunStatus::kPageWriteFailed, 1, {},
               {FileErrorKind::kOther, "/out/second.html", "Is a directory"}),
       "The page \"/out/second.html\" could not be written (Is a directory), process "
       "cancelled! 1 article page was written before it."},
      {Outcome(RunStatus::kPageWriteFailed, 0, {},
               {FileErrorKind::kNoSpace, "/out/one.html", "No space left on device"}),
       "The page \"/out/one.html\" could not be written (No space left on device), process "
       "cancelled! 0 article pages were written before it."},
      {Outcome(RunStatus::kIndexWriteFailed, 2, {},
               {FileErrorKind::kNoSpace, "/out/index.htm", "No space left on device"}),
       "The index page \"/out/index.htm\" could not be written (No space left on device), "
       "process cancelled! 2 article pages were written before it."},
      {Outcome(RunStatus::kCancelled, 3),
       "Process cancelled! 3 article pages were written; the index page was not updated."},
      {Outcome(RunStatus::kCancelled, 1),
       "Process cancelled! 1 article page was written; the index page was not updated."},
  };
  // The NUL extension is built with an explicit length of 6, so both NULs reach the string, and
  // its expected text shows each one as \0.
  for (const auto& c : cases) EXPECT_EQ(OutcomeText(c.outcome), c.text);
}

TEST(RunReportTest, EveryNoteInWords) {
  // Notes that need reason or count use designated initializers, and the others are filled in
  // order as kind, path, page and earlier. So {kPageRenamed, "/in/c.txt", "b-2.txt", "b.txt"} has
  // page "b-2.txt" and earlier "b.txt".
  const struct {
    RunNote note;
    const char* text;
  } cases[] = {
      {{NoteKind::kNotAFile, "/in/pipe.txt"}, "is not a regular file"},
      {{.kind = NoteKind::kUnreadable, .path = "/in/1.txt", .reason = "Permission denied"},
       "could not be read (Permission denied)"},
      {{NoteKind::kOneLine, "/in/2.txt"}, "holds one line only, so it is no article"},
      {{NoteKind::kEmpty, "/in/3.txt"}, "is empty, so it is no article"},
      {{NoteKind::kRecordNotUsed, "/cache/x.record"},
       "could not be read (it is damaged or of another version), so every page was built again"},
      {{NoteKind::kNotText, "/in/4.txt"},
       "holds a NUL byte in its first 8 KB, so it is no text and no article"},
      {{NoteKind::kUnusableName, "/in/1.txt", ".."},
       "gives the page name \"..\", which cannot name a file; no page was written"},
      {{NoteKind::kPageRenamed, "/in/c.txt", "b-2.txt", "b.txt"},
       "gives the page name \"b.txt\", which another page of the site has, so its page is named "
       "\"b-2.txt\""},
      {{NoteKind::kPageMoved, "/in/3.txt", "new.html", "old.html"},
       "moved from the page \"old.html\" to \"new.html\"; the old address leads to the new page"},
      {{NoteKind::kLinkReplaced, "/in/a.txt", "alpha.html"},
       "gives the page name \"alpha.html\", where a symbolic link stood; the link was "
       "replaced, the file it points at is untouched"},
      {{NoteKind::kMarkdownNotUtf8, "/in/caf\xE9.md"},
       "is not UTF-8, so it was read as Windows-1252 and converted to UTF-8"},
      {{NoteKind::kIndexLinkReplaced, "/out/index.html"},
       "was a symbolic link; the index page replaced the link, the file it points at is "
       "untouched"},
      {{.kind = NoteKind::kArticlesInSubfolders, .path = "/in", .count = 2},
       "holds 2 article files in subfolders, which are not published: articles are read from "
       "the input folder itself"},
      {{NoteKind::kLinkOutside, "/in/leak.bin"},
       "is a symbolic link that leads out of the input folder, so it was not copied"},
      {{NoteKind::kFileNameTaken, "/in/about.html", "about.html"},
       "was not copied: \"about.html\" is the name of a page of the site"},
      {{NoteKind::kBrokenLink, "/out/photo.html", "img/missing.png"},
       "links to \"img/missing.png\", which is not in the output folder"},
  };
  // Each row compares only the fragment, since no case here puts the note's path into NoteText's
  // output.
  for (const auto& c : cases) EXPECT_EQ(NoteText(c.note), c.text);
}

TEST(RunReportTest, WhyAPreviewShowsNothing) {
  // A stopped run gets its full OutcomeText as the preview problem.
  EXPECT_EQ(PreviewProblem(Outcome(RunStatus::kNoArticles, 0, "/in")),
            "No text files (*.txt or *.md) were found in the input directory \"/in\", process "
            "cancelled!");
  // A completed outcome with no pages written gets the fixed sentence instead.
  EXPECT_EQ(PreviewProblem(Outcome(RunStatus::kCompleted)), "The run wrote no page to preview.");
}

}  // namespace
}  // namespace bm
