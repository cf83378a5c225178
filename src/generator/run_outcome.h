// What a run says of itself: how it ended, the pages it counted and the
// notes it made on the way, as data; the windows and the command put them
// into words (report/run_report.h).
#ifndef BRINDLEMARK_GENERATOR_RUN_OUTCOME_H_
#define BRINDLEMARK_GENERATOR_RUN_OUTCOME_H_

#include <ostream>
#include <string>
#include <vector>

#include "workspace/file_system.h"

namespace bm {

/// How a run ended. Every kind but kCompleted stopped the run; the checks
/// before the first page write nothing.
enum class RunStatus {
  kCompleted,
  kNoArticleTemplate,
  kNoIndexTemplate,
  kInputFolderMissing,
  kOutputFolderMissing,
  kBadExtension,               // subject: the extension
  kInputFolderUnreadable,      // error: why the folder could not be listed
  kNoArticles,
  kArticleTemplateUnreadable,  // subject: the template's name; error: why
  kIndexTemplateUnreadable,    // subject: the template's name; error: why
  kPageWriteFailed,            // error: the page's path and why
  kIndexWriteFailed,           // error: the index page's path and why
  kCancelled,                  // stopped on request; the index page was not written
  kIndexWouldReplaceArticle,   // subject: the article the index page would replace
};

/// What a run noticed about one file on the way.
enum class NoteKind {
  kNotAFile,        // named as an article ("*.txt", "*.md") but no regular file; passed over
  kUnreadable,      // could not be read (reason); passed over
  kOneLine,         // holds one line only, so it is no article; passed over
  kNotText,         // holds a NUL byte in its first 8 KB, so it is no text; passed over
  kChangedWhileRead,  // changed every time it was read; passed over, done again next run
  kUnusableName,    // gives `page`, which cannot name a file ("", "." or ".."); no page
  kPageRenamed,     // gives the name `earlier`, which another page or the site has: its
                    // page is `page`
  kPageMoved,       // its page was `earlier` and is now `page`; `earlier` leads there
  kLinkReplaced,    // gives `page`, where a symbolic link stood; the link was replaced
  kIndexLinkReplaced,  // `path` is the index page, where a symbolic link stood
  kTemporaryRemoved,   // `path` was a temporary file a stopped run left; removed
  kStalePageRemoved,   // `path` was the page of an article that is gone; removed
  kRecordNotKept,      // `path` is the build record, which could not be written (reason)
  kNoFeedAddress,      // `path` is the feed, not written: the home page URL (reason) is not
                       // an absolute http(s) address
  kSiteFileNameTaken,  // `path` is a feed or sitemap file an article's page is named as
  kSiteFileRemoved,    // `path` was a feed or sitemap file the site no longer has; removed
  kMarkdownNotUtf8,    // a Markdown article that is not UTF-8: read as Windows-1252, converted
  kEmpty,              // holds nothing at all, so it is no article; passed over
  kRecordNotUsed,      // `path` is the build record, which could not be read: all is built
  kArticlesInSubfolders,  // `path` is the input folder: `count` article files in its
                          // subfolders are not published (articles are read from it alone)
  kLinkOutside,        // `path` is a symbolic link that leads out of the input folder: not
                       // copied, never read through
  kFolderUnreadable,   // `path` is a subfolder of the input folder that could not be listed
  kFileNameTaken,      // `path` is a file of the site not copied: its name `page` is a page's
                       // or the site's own
  kCopyRemoved,        // `path` was the copy of a file the site no longer has; removed
  kBrokenLink,         // `path` (a page, or a template) links to `page`, which names nothing
                       // in the output folder
  kBadFrontMatter,     // its front matter could not be read (reason: "line L, column C:
                       // why"); passed over
  kUnknownKey,         // its front matter names the key `page`, which means nothing here;
                       // noted once per key and run
  kDraft,              // a draft: not published
  kHeldUntil,          // dated `page` (YYYY-MM-DD), after now: not published until then
  kWithdrawnPageRemoved,  // `path` was the page of an article held back now; removed
  kListPageRemoved,    // `path` was a page of the index or of a tag, or a tag's feed, the
                       // site no longer has; removed
};
/// The last kind there is, for readers of stored kinds.
inline constexpr NoteKind kLastNoteKind = NoteKind::kListPageRemoved;

/// A file the run passed over, or something else it noticed on the way.
struct RunNote {
  NoteKind kind = NoteKind::kOneLine;
  /// The article (the index page for kIndexLinkReplaced).
  std::string path = {};
  /// The page name the article gives, for the kinds about it.
  std::string page = {};
  /// kPageRenamed: the name the article gives; kPageMoved: its old page.
  std::string earlier = {};
  /// kUnreadable: the system's reason.
  std::string reason = {};
  /// kArticlesInSubfolders: how many.
  int count = 0;

  bool operator==(const RunNote&) const = default;
  /// For tests' messages.
  friend std::ostream& operator<<(std::ostream& out, const RunNote& note) {
    return out << "{kind " << static_cast<int>(note.kind) << ", " << note.path << ", " << note.page
               << ", " << note.earlier << ", " << note.reason << ", " << note.count << "}";
  }
};

/// The result of a run, as data: the windows and the command put it into
/// words (report/run_report.h).
struct RunOutcome {
  RunStatus status = RunStatus::kCompleted;
  /// The pages of the site, one per article that gave a page (whether or
  /// not its bytes had to be written this time).
  int pagesWritten = 0;
  /// Of those, the pages this run wrote (created or replaced), and the
  /// ones that held their bytes already. A run that stopped counts the
  /// pages it wrote before it stopped.
  int pagesUpdated = 0;
  int pagesUpToDate = 0;
  /// The files the run wrote, replaced or removed in the output folder; 0
  /// when it left the site exactly as it was. Each file copied counts.
  int filesChanged = 0;
  /// The site's other files (images, styles, downloads) copied from the
  /// input folder and beside the templates: those this run copied, and
  /// those that stood as the last run left them.
  int filesCopied = 0;
  int filesCopiedUpToDate = 0;
  /// The names of the files this run copied, relative to the output folder
  /// with "/" between folders ("css/site.css"), in no particular order: a
  /// live preview swaps a stylesheet or an image in the open pages instead
  /// of reloading them when they are all the run changed (filesChanged is
  /// their count).
  std::vector<std::string> copiedNames;
  /// What the status is about (see RunStatus), or empty.
  std::string subject;
  /// The failure that stopped the run (see RunStatus).
  FileError error;
  /// Notes gathered on the way, in the order they arose.
  std::vector<RunNote> notes;

  bool completed() const { return status == RunStatus::kCompleted; }
};

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_RUN_OUTCOME_H_
