// The files of a site besides its article pages: the index page, the feed,
// the sitemap. Each kind is one SiteOutput: it says which names it writes
// and how they rank against the pages' names, and writes its files through
// the run's OutputWriter, which replaces, counts and records every file of
// the output folder alike. A new kind of file is a new SiteOutput in the
// list SiteOutputs makes.
#ifndef BRINDLEMARK_GENERATOR_SITE_OUTPUT_H_
#define BRINDLEMARK_GENERATOR_SITE_OUTPUT_H_

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "generator/article.h"
#include "generator/build_record.h"
#include "generator/run_outcome.h"
#include "generator/site_address.h"
#include "workspace/file_system.h"
#include "workspace/project_settings.h"
#include "workspace/replace_file.h"

namespace bm {

/// What became of one file the writer replaced.
struct OutputWrite {
  bool ok = false;  // false: not written, as `error` says
  FileWrite done = FileWrite::kUnchanged;
  FileStamp stamp;  // the file as written
  FileError error;
};

/// Writes the files of one output folder: each is replaced whole as a site
/// page (ReplaceFile), counted when it changed, and recorded with the rule
/// for when it goes stale.
class OutputWriter {
 public:
  using Note = std::function<void(RunNote)>;
  /// `folder` as the run resolved it; `note` takes what the writer notices.
  OutputWriter(FileSystem& fs, std::string folder, Note note);

  std::string PathOf(std::string_view name) const;

  /// Replaces the file `name`, and nothing more: safe from any thread. With
  /// `may_exist` false (the folder held no such name when the run began) it
  /// is created without a look first.
  OutputWrite Replace(std::string_view name, std::span<const std::string_view> pieces,
                      bool may_exist = true) const;
  /// Counts a file replaced or removed (from the run's own thread).
  void Count(FileWrite done) {
    if (done != FileWrite::kUnchanged) ++changed_;
  }
  void CountRemoved() { ++changed_; }

  /// Names an output leaves out because a page has them: writing one
  /// notes that and writes nothing.
  void Yield(std::string name) { yielded_.insert(std::move(name)); }

  /// Replace, Count, and record `name` with `rule`. False when it could not
  /// be written, as error() says; *done, when given, says what was done.
  bool Write(std::string name, std::span<const std::string_view> pieces, StaleRule rule,
             FileWrite* done = nullptr);
  /// Records a file that stays as it is (a stale page kept).
  void Keep(RecordedOutput output) { recorded_.push_back(std::move(output)); }

  void Notice(RunNote note) const { note_(std::move(note)); }
  int changed() const { return changed_; }
  FileError& error() { return error_; }
  /// The files written or kept, for the record.
  std::vector<RecordedOutput>& recorded() { return recorded_; }

 private:
  FileSystem& fs_;
  const std::string folder_;
  const Note note_;
  std::unordered_set<std::string> yielded_;
  std::vector<RecordedOutput> recorded_;
  int changed_ = 0;
  FileError error_;
};

/// What the outputs are made from: the run's settings and the article
/// pages it made, in the order of the list.
struct SiteContents {
  FileSystem& fs;
  const ProjectSettings& settings;
  const ArticleStyle& style;
  std::string_view indexTemplate;
  const SiteAddress* address;       // null: the site has no feed
  std::string_view feedUrl;        // empty: the site has no feed
  std::string_view inputPrefix;    // the input folder, with a trailing "/"
  const std::vector<RecordedArticle>& articles;
  const std::vector<int>& listed;   // the articles with a page, in the order written
  /// Pages that moved this run: their old name, and the page now.
  const std::vector<std::pair<std::string, std::string>>& moved;
  /// The index page's start, up to its title, once written: the feed's title.
  std::string indexHead = {};
};

class SiteOutput {
 public:
  virtual ~SiteOutput() = default;

  /// Whether the output writes (or may write) a file of this name.
  virtual bool Claims(std::string_view name) const = 0;
  /// When an article's page would have a name the output claims: true, the
  /// page is named otherwise (as a second page of that name would be);
  /// false, the output leaves that file out.
  virtual bool OutranksPages() const { return false; }

  /// Writes its files; false when one could not be written (the writer's
  /// error says which), which stops the run with FailedStatus.
  virtual bool Write(SiteContents& site, OutputWriter& writer) = 0;
  virtual RunStatus FailedStatus() const { return RunStatus::kPageWriteFailed; }
};

/// The page left at the old address of a page that moved to `page_name`,
/// beside it in the output folder.
std::string RedirectPage(std::string_view page_name);

/// The outputs of a site, in the order they are written: the index page
/// (with its other pages, see index_pages.h), the redirects at the old
/// addresses of pages that moved, then the feed and the sitemap when the
/// site has them (`feed_url` is not empty). `most_articles` is how many
/// articles the run may list at most (the files it found): the index
/// claims the names of as many pages as they could fill.
std::vector<std::unique_ptr<SiteOutput>> SiteOutputs(const ProjectSettings& settings,
                                                     std::string_view index_name,
                                                     std::string_view feed_url,
                                                     int most_articles);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_SITE_OUTPUT_H_
