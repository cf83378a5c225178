/*
 * Writes a run's words: the message for how the run ended, the counts beside a completed run, the
 * fragment each note adds after its file's path, and why a preview is empty. OutcomeText switches
 * on the run status and hands the message shapes that several statuses share to local helpers, and
 * NoteText does the same for each note kind. Each function only reads the outcome or note it is
 * given and returns a new string. Counts take the singular for exactly 1 and the plural otherwise.
 */
#include "report/run_report.h"

#include <algorithm>
#include <string_view>

#include "workspace/text.h"

namespace bm {
namespace {

std::string ArticlePages(int pages) {
  return std::to_string(pages) + (pages == 1 ? " article page" : " article pages");
}

std::string PagesWere(int pages) {
  return ArticlePages(pages) + (pages == 1 ? " was" : " were");
}

// Reports pagesUpdated, the pages written before the failure, and names the failing file by
// error.path. The caller passes in "The page" or "The index page" as what.
std::string WriteFailed(std::string_view what, const RunOutcome& outcome) {
  return std::string(what) + " \"" + outcome.error.path + "\" could not be written (" +
         outcome.error.reason + "), process cancelled! " + PagesWere(outcome.pagesUpdated) +
         " written before it.";
}

// The template is named by outcome.subject, not by error.path, and only the error's reason is
// shown.
std::string TemplateUnreadable(std::string_view what, const RunOutcome& outcome) {
  return "The selected " + std::string(what) + " template \"" + outcome.subject +
         "\" could not be read (" + outcome.error.reason + "), process cancelled!";
}

// The message for an extension that is not safe, naming the character found.
std::string UnsafeExtension(const std::string& extension) {
  // Without a NUL, the text names "/" and "\" as the characters found. The string_view below needs
  // its explicit length of 1, because one built from "\0" alone would be empty: it stops at the
  // first NUL.
  if (extension.find('\0') == std::string::npos)
    return "The file extension \"" + extension +
           "\" holds a character that a file name cannot hold (\"/\" or \"\\\"), "
           "please choose another extension to continue!";
  // A NUL is shown as "\0": the text itself would end there in a message.
  return "The file extension \"" + ReplaceAll(extension, std::string_view("\0", 1), "\\0") +
         "\" holds a character that a file name cannot hold (a NUL character, shown as \\0), "
         "please choose another extension to continue!";
}

std::string GivesPage(const RunNote& note) {
  return "gives the page name \"" + note.page + "\"";
}

}  // namespace

std::string OutcomeText(const RunOutcome& outcome) {
  switch (outcome.status) {
    case RunStatus::kCompleted:
      // The completed message counts pagesWritten, every article page the run produced, while the
      // stop messages count pagesUpdated. 6 gives "6 article pages and 1 index page created!".
      return ArticlePages(outcome.pagesWritten) + " and 1 index page created!";
    case RunStatus::kNoArticleTemplate:
      return "Please choose an article template to continue!";
    case RunStatus::kNoIndexTemplate:
      return "Please choose an Index template to continue!";
    case RunStatus::kInputFolderMissing:
      return "The selected input directory doesn't appear to exist anymore, please choose a "
             "valid input folder to continue!";
    case RunStatus::kOutputFolderMissing:
      return "The selected output directory doesn't appear to exist anymore, please choose a "
             "valid output folder to continue!";
    case RunStatus::kBadExtension:
      return UnsafeExtension(outcome.subject);
    case RunStatus::kInputFolderUnreadable:
      return "The selected input directory could not be read (" + outcome.error.path + ": " +
             outcome.error.reason + "), process cancelled!";
    case RunStatus::kNoArticles:
      return "No text files (*.txt or *.md) were found in the input directory \"" +
             outcome.subject + "\", process cancelled!";
    case RunStatus::kArticleTemplateUnreadable:
      return TemplateUnreadable("article", outcome);
    case RunStatus::kIndexTemplateUnreadable:
      return TemplateUnreadable("index", outcome);
    case RunStatus::kPageWriteFailed:
      return WriteFailed("The page", outcome);
    case RunStatus::kIndexWriteFailed:
      return WriteFailed("The index page", outcome);
    case RunStatus::kCancelled:
      return "Process cancelled! " + PagesWere(outcome.pagesUpdated) +
             " written; the index page was not updated.";
    case RunStatus::kIndexWouldReplaceArticle:
      return "The index page would replace the article \"" + outcome.subject +
             "\", as the output folder is the input folder; please choose another output folder "
             "or file extension to continue! Nothing was written.";
  }
  // Reached only for a status value that no case names.
  return "The run ended in an unknown way.";
}

std::string CountsText(const RunOutcome& outcome) {
  // The counts come from pagesUpdated and pagesUpToDate, not pagesWritten. A run that rewrote 1 of
  // 48 pages reads "1 article page written, 47 already up to date."
  std::string text = ArticlePages(outcome.pagesUpdated) + " written, " +
                     std::to_string(outcome.pagesUpToDate) + " already up to date.";
  // Counts the notes of one kind by scanning the whole notes list, once for each kind asked for.
  const auto count = [&](NoteKind kind) {
    return std::ranges::count_if(outcome.notes, [kind](const RunNote& n) { return n.kind == kind; });
  };
  const auto drafts = count(NoteKind::kDraft);
  const auto held = count(NoteKind::kHeldUntil);
  // Both numbers are shown as soon as either is non-zero, so 2 drafts and no held posts read "2
  // drafts, 0 posts dated ahead."
  if (drafts > 0 || held > 0) {
    text += " Not published: " + std::to_string(drafts) + (drafts == 1 ? " draft" : " drafts") +
            ", " + std::to_string(held) + (held == 1 ? " post" : " posts") + " dated ahead.";
  }
  // filesCopied includes the files that were already up to date, so the newly copied number is the
  // difference: 121 with 120 up to date gives "1 file copied, 120 already up to date." When
  // filesCopied is 0, the sentence is left out whatever filesCopiedUpToDate holds.
  if (outcome.filesCopied > 0) {
    const int copied = outcome.filesCopied - outcome.filesCopiedUpToDate;
    text += " " + std::to_string(copied) + (copied == 1 ? " file" : " files") + " copied, " +
            std::to_string(outcome.filesCopiedUpToDate) + " already up to date.";
  }
  return text;
}

// Each case returns only the words that follow the note's path and ": ". The fields carry
// different things by kind: page holds the date for kHeldUntil, the front-matter key for
// kUnknownKey and the link target for kBrokenLink, and reason holds the home page URL for
// kNoFeedAddress.
std::string NoteText(const RunNote& note) {
  switch (note.kind) {
    case NoteKind::kNotAFile:
      return "is not a regular file";
    case NoteKind::kUnreadable:
      return "could not be read (" + note.reason + ")";
    case NoteKind::kOneLine:
      return "holds one line only, so it is no article";
    case NoteKind::kNotText:
      return "holds a NUL byte in its first 8 KB, so it is no text and no article";
    case NoteKind::kChangedWhileRead:
      return "changed while it was read, so it was passed over; the next run takes it up";
    case NoteKind::kUnusableName:
      return GivesPage(note) + ", which cannot name a file; no page was written";
    case NoteKind::kPageRenamed:
      // earlier is the page name the article asked for and page is the name it got. With earlier
      // "b.txt" and page "b-2.txt", the article's page is named "b-2.txt".
      return "gives the page name \"" + note.earlier +
             "\", which another page of the site has, so its page is named \"" + note.page + "\"";
    case NoteKind::kPageMoved:
      return "moved from the page \"" + note.earlier + "\" to \"" + note.page +
             "\"; the old address leads to the new page";
    case NoteKind::kLinkReplaced:
      return GivesPage(note) +
             ", where a symbolic link stood; the link was replaced, the file it points at is "
             "untouched";
    case NoteKind::kTemporaryRemoved:
      return "was a temporary file left by a run that was stopped; it was removed";
    case NoteKind::kStalePageRemoved:
      return "was the page of an article that is gone; it was removed";
    case NoteKind::kRecordNotKept:
      return "could not be written (" + note.reason +
             "), so the next run builds every page again";
    case NoteKind::kNoFeedAddress:
      return "was not written, nor the sitemap: the home page URL \"" + note.reason +
             "\" is no absolute http:// or https:// address, which a feed needs";
    case NoteKind::kSiteFileNameTaken:
      return "is the name of an article's page, so the feed or sitemap that goes there was not "
             "written";
    case NoteKind::kSiteFileRemoved:
      return "was written for the feed and sitemap, which the site no longer has; it was removed";
    case NoteKind::kMarkdownNotUtf8:
      return "is not UTF-8, so it was read as Windows-1252 and converted to UTF-8";
    case NoteKind::kEmpty:
      return "is empty, so it is no article";
    case NoteKind::kRecordNotUsed:
      return "could not be read (it is damaged or of another version), so every page was built "
             "again";
    case NoteKind::kIndexLinkReplaced:
      return "was a symbolic link; the index page replaced the link, the file it points at is "
             "untouched";
    case NoteKind::kArticlesInSubfolders:
      // count picks the noun, so 1 gives "article file" and 2 gives "holds 2 article files".
      return "holds " + std::to_string(note.count) + (note.count == 1 ? " article file" : " article files") +
             " in subfolders, which are not published: articles are read from the input folder "
             "itself";
    case NoteKind::kLinkOutside:
      return "is a symbolic link that leads out of the input folder, so it was not copied";
    case NoteKind::kFolderUnreadable:
      return "could not be read (" + note.reason + "), so its files were not copied";
    case NoteKind::kFileNameTaken:
      return "was not copied: \"" + note.page + "\" is the name of a page of the site";
    case NoteKind::kCopyRemoved:
      return "was the copy of a file the site no longer has; it was removed";
    case NoteKind::kBrokenLink:
      return "links to \"" + note.page + "\", which is not in the output folder";
    case NoteKind::kBadFrontMatter:
      return "has front matter that could not be read (" + note.reason + "), so it was passed over";
    case NoteKind::kUnknownKey:
      return "names \"" + note.page + "\" in its front matter, which no article key is; it was "
             "passed over";
    case NoteKind::kDraft:
      return "is not published: draft";
    case NoteKind::kHeldUntil:
      return "is not published until " + note.page + ", its date";
    case NoteKind::kListPageRemoved:
      return "was a page of the index or of a tag, or a tag's feed, that the site no longer has; "
             "it was removed";
    case NoteKind::kWithdrawnPageRemoved:
      return "was the page of an article that is not published now; it was removed";
  }
  return "was noted for an unknown reason";
}

std::string PreviewProblem(const RunOutcome& outcome) {
  // Any outcome that completed() does not accept gets its full OutcomeText, so a stopped run
  // explains itself. A completed run that left nothing to preview gets the fixed sentence.
  if (!outcome.completed()) return OutcomeText(outcome);
  return "The run wrote no page to preview.";
}

}  // namespace bm
