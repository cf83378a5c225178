// Small steps of the generation run that need none of its state: the
// checks before it starts, the threads it takes, and what it knows of files
// by their stamps and names.
#ifndef BRINDLEMARK_GENERATOR_RUN_SUPPORT_H_
#define BRINDLEMARK_GENERATOR_RUN_SUPPORT_H_

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/article_date.h"
#include "generator/build_record.h"
#include "generator/run_outcome.h"
#include "library/template_library.h"
#include "workspace/file_system.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// False for an extension that would put the index page outside the output
/// folder, or end its name early on the way to the system.
bool IsSafeExtension(std::string_view extension);

/// Reads a selected template; false (with the outcome to return) when it
/// cannot be read. An empty template is a template like any other.
bool ReadTemplate(const Workspace& workspace, TemplateKind kind, const std::string& name,
                  std::string* text, RunOutcome* failure);

/// The threads a run of `articles` works on: one for a handful of articles,
/// otherwise as asked or as the machine has cores (a few at most: the work
/// is mostly the file system's).
int ThreadsFor(int asked, int articles);

/// The i-th place of a vector, for positions the run counts as int.
inline std::size_t At(int i) { return static_cast<std::size_t>(i); }

inline FileStamp StampOf(const FileInfo& info) { return {info.size, info.mtimeNs}; }

/// An article's date: from its file name, or its file's modification time.
ArticleTime DateOf(std::string_view file, const FileIdentity& identity);
/// The date of `a` as the version `identity` of its file: its front
/// matter's, when it gives one, else DateOf's.
ArticleTime DateOf(const RecordedArticle& a, const FileIdentity& identity);

/// Whether two spellings name one folder: the same file on the disk, or the
/// same path once "." and ".." are taken out.
bool SameFolder(FileSystem& fs, const std::string& a, const std::string& b);

/// The names a folder held when the run began, as hashes, so a page that
/// is not there yet is written without a look first. Every name may be
/// there when the folder could not be listed.
class NamesFound {
 public:
  void Add(std::string_view name);
  void AddAll() { any_ = true; }
  /// Call once every name is added.
  void Seal();
  bool MayHold(std::string_view name) const;
  void Clear() { std::vector<std::uint64_t>().swap(hashes_); }

 private:
  std::vector<std::uint64_t> hashes_;
  bool any_ = false;
};

/// Lists `folder`'s names into *names (sealed); the names among them of
/// temporary files a stopped run left there (IsTemporaryFileName).
std::vector<std::string> ListOutputFolder(FileSystem& fs, const std::string& folder,
                                          NamesFound* names);

/// Removes the temporary files `names` of `folder`, once the run holds the
/// folder (a file of a run that held it before is gone by then, renamed
/// or removed); the paths it removed.
std::vector<std::string> ClearTemporaryFiles(FileSystem& fs, const std::string& folder,
                                             const std::vector<std::string>& names);

/// For each of `count` article files (the name of the i-th is name_of(i)),
/// its position in `recorded`, or -1 when the record has none of that name;
/// nothing at all when `recorded` is empty. Both lists come in the listing's
/// order, so most names are found by walking them side by side.
std::vector<int> PositionsInRecord(int count, const std::function<std::string_view(int)>& name_of,
                                   const std::vector<RecordedArticle>& recorded);

/// The snippets of a record's entries, in their order (LoadRecordSnippets).
using RecordSnippets = std::optional<std::vector<std::optional<std::string>>>;

/// The last run's record (without its snippets, RecordFields::
/// kAllButSnippets), read on a thread of its own while the run lists the
/// input folder and takes the output folder: on a large site the two take
/// about as long as each other, and neither needs the other.
class RecordReadAhead {
 public:
  /// Starts reading the record at `path`; an empty path is no record.
  RecordReadAhead(FileSystem& fs, std::string path);
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  /// The record as it is now, with its check in *check: the one read
  /// ahead, or read again when another run replaced it since (call once the
  /// run holds the output folder, so no other run replaces it after).
  std::optional<BuildRecord> Take(std::uint64_t* check);
  /// After Take: a file was there that is no record (damaged, cut short,
  /// of another version).
  bool unusable() const { return unusable_; }

 private:
  FileSystem& fs_;
  const std::string path_;
  FileInfo seen_;  // the record's file before it was read
  std::uint64_t check_ = 0;
  bool unusable_ = false;
  std::future<std::optional<BuildRecord>> record_;
};

/// Whether every file of `outputs` in `folder` is still as the last run
/// left it.
bool OutputsStand(FileSystem& fs, const std::string& folder,
                  const std::vector<RecordedOutput>& outputs);

/// Everything the index page, the feed and the sitemap depend on besides
/// the articles' entries and the pages' fingerprint: the index template's
/// bytes and the settings that order, space and list the entries.
std::uint64_t SiteFingerprint(std::uint64_t page_fingerprint, std::string_view index_template,
                              const ProjectSettings& settings);

/// The start of a page given in pieces, up to and with its first "</title"
/// (in any letter case), or the whole page when it has none: all a feed
/// needs of the index page.
std::string PageHead(const std::vector<std::string_view>& pieces);

/// The notes sorted by `about` (the article each is about; -1 before all),
/// notes about one article in the order they arose.
std::vector<RunNote> NotesInOrder(std::vector<RunNote> notes, const std::vector<int>& about);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_RUN_SUPPORT_H_
