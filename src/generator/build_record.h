// What the last completed run of one input folder into one output folder
// read and wrote, so the next run redoes only what changed: the identity of
// every article file with what the run made of it, and the stamp of every
// file the run left in the output folder. It is kept outside the output
// folder, so it is never published, and read with suspicion: anything that
// does not read back whole is no record at all, and the run then builds
// everything as if there had never been one.
#ifndef BRINDLEMARK_GENERATOR_BUILD_RECORD_H_
#define BRINDLEMARK_GENERATOR_BUILD_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/run_outcome.h"

namespace bm {

/// A 64-bit FNV-1a hash: the identity of a template's bytes, and the name of
/// a record's file. Stable across machines and versions.
std::uint64_t ContentHash(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ULL);

/// Which version of a file a run saw: a file whose size, modification time
/// or inode differs is another version.
struct FileIdentity {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;  // nanoseconds since 1970, UTC
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// A file the run wrote, as it left it: one whose size or time now differ
/// was changed (or removed) by someone else since.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;

  bool operator==(const FileStamp&) const = default;
};

/// What a run made of one article file.
struct RecordedArticle {
  enum class Outcome : std::uint8_t {
    kPage,     // its page was written (or left alone, unchanged)
    kLost,     // no page and no entry (a run gives every article a page now)
    kSkipped,  // not an article (one line, not text, no name a file can have...)
    kHeld,     // no page yet: a draft, or dated after the run's now (dateSeconds)
  };

  std::string file;  // its name in the input folder
  FileIdentity identity;
  Outcome outcome = Outcome::kPage;
  /// For kSkipped, the kind of note that said why, and for front matter
  /// that could not be read, where and why ("line 3, column 7: ...").
  NoteKind skipKind = NoteKind::kOneLine;
  std::string skipReason;
  /// For kHeld: a draft, rather than an article dated ahead.
  bool draft = false;
  /// dateSeconds is the date its front matter gives, not the file's.
  bool ownDate = false;
  std::string page;  // the name of its page (kPage, kLost)
  /// The name its title gives, when its page has another: that name was
  /// taken when the page was named. The page keeps its name as long as the
  /// title gives this one.
  std::string pageBase;
  FileStamp pageStamp;  // kPage only
  std::string title;    // the title as the index entry shows it
  std::string nameTitle;  // what the page is named from, when not the title
  std::optional<std::string> snippet;
  std::int64_t dateSeconds = 0;  // the article's date, seconds since 1970, UTC
  bool windows1252 = false;      // the title and body were not UTF-8
  /// Its tags, as its front matter spells them, each once.
  std::vector<std::string> tags;
  /// The keys of its front matter that mean nothing to the run.
  std::vector<std::string> unknownKeys;

  bool operator==(const RecordedArticle&) const = default;
};

/// What becomes of a file a run wrote once a later run no longer writes it.
enum class StaleRule : std::uint8_t {
  kPage,      // removed, unless stale pages are kept: then kept, and recorded again
  kSiteFile,  // removed, stale pages kept or not (a feed, a sitemap)
  kNever,     // never removed, and forgotten (an index page of another extension)
  kRedirect,  // kept, and recorded again, until a page takes its name
  kBegun,     // begun by a run that died before it kept its record: removed whatever
              // its stamp (never stored in a record)
  kCopy,      // a copy of a file of the site: removed, stale pages kept or not
  kListPage,  // a page listing pages (a page of the index or of a tag, a tag's feed): removed
              // once the site has it no longer, stale pages kept or not, as it may list what
              // is held back now
};

/// Another file a run wrote into the output folder (the index page, a
/// feed, a stale page kept, a copy of an image), by name: a copy's name
/// may hold folders ("img/a.png").
struct RecordedOutput {
  std::string name;
  FileStamp stamp;
  StaleRule rule = StaleRule::kPage;
  /// For kCopy, the file it was copied from as it was then: a copy whose
  /// source and stamp are as recorded stands, and its source is not read.
  FileIdentity source = {};

  bool operator==(const RecordedOutput&) const = default;
};

struct BuildRecord {
  /// The folders of the run, as it resolved them: a record found under
  /// another pair's name is not this pair's.
  std::string inputFolder;
  std::string outputFolder;
  /// Everything a page's bytes depend on besides its article: the program's
  /// version, the settings and both templates' bytes, hashed. A record of
  /// another fingerprint is of no use for the next run but still says which
  /// pages the program wrote.
  std::uint64_t fingerprint = 0;
  /// What the index page, the feed and the sitemap depend on besides the
  /// articles: a run that finds this, every article and every file it wrote
  /// as the record says has nothing to do.
  std::uint64_t siteFingerprint = 0;
  std::vector<RecordedArticle> articles;  // in the input folder's listing order
  std::vector<RecordedOutput> outputs;

  bool operator==(const BuildRecord&) const = default;
};

/// The record's bytes: a header naming the format's version, the fields,
/// and a check hash over all of it.
std::string SerializeBuildRecord(const BuildRecord& record);

/// The record `bytes` hold, or nothing when they are damaged, cut short, of
/// another format version, or not a record at all.
std::optional<BuildRecord> ParseBuildRecord(std::string_view bytes);

/// The file name of the record of one pair of folders, as the run resolved
/// them: two projects that share an output folder but read different input
/// folders keep separate records.
std::string BuildRecordName(std::string_view input_folder, std::string_view output_folder);

class FileSystem;
struct FileError;

/// Which fields of the entries a record is read with.
enum class RecordFields {
  kAll,
  kAllButSnippets,  // each entry without its snippet: they are most of a record
  kSnippetsOnly,    // each entry with its snippet alone
};

/// The record at `path`, or nothing when there is none that reads whole;
/// in *check, the check it ends with, which tells it from another record.
std::optional<BuildRecord> LoadBuildRecord(FileSystem& fs, const std::string& path,
                                           RecordFields fields = RecordFields::kAll,
                                           std::uint64_t* check = nullptr);

/// The snippets of the entries of the record at `path`, in their order,
/// when it is still the record whose check is `check`; nothing otherwise.
std::optional<std::vector<std::optional<std::string>>> LoadRecordSnippets(
    FileSystem& fs, const std::string& path, std::uint64_t check);

/// The file beside a record that names the pages a run is about to create,
/// so a run that dies before it keeps its record leaves no page nobody
/// knows. Names one a line.
std::string BegunPagesPath(const std::string& record_path);
/// The names a begun-pages file holds, leaving out any that is no plain
/// path inside the output folder (empty, a name on the way that is empty,
/// "." or "..", or holding a NUL): a page's name, or a copy's ("img/a.png").
std::vector<std::string> ParseBegunPages(std::string_view bytes);

/// Writes the record to `path` whole (a temporary file renamed over the old
/// one), making its folder first. False with *err when it was not kept.
bool SaveBuildRecord(FileSystem& fs, const std::string& path, const BuildRecord& record,
                     FileError* err);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_BUILD_RECORD_H_
