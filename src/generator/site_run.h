// One generation run, as a list of phases over one state: check the inputs,
// take the output folder, take the last run's record, find the articles
// that changed, read their heads, claim the names, write the pages, write
// the site's other outputs, sweep what is stale, keep the record.
#ifndef BRINDLEMARK_GENERATOR_SITE_RUN_H_
#define BRINDLEMARK_GENERATOR_SITE_RUN_H_

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generator/article.h"
#include "generator/article_kinds.h"
#include "generator/asset_files.h"
#include "generator/build_record.h"
#include "generator/generator.h"
#include "generator/page_claims.h"
#include "generator/run_support.h"
#include "generator/site_output.h"

namespace bm {

/// The files the last record says the program wrote, their names side by
/// side in one text: a hundred thousand pages cost a few megabytes.
class PreviousOutputs {
 public:
  void Add(std::string_view name, FileStamp stamp, StaleRule rule);
  std::size_t size() const { return entries_.size(); }
  std::string_view Name(std::size_t i) const {
    return std::string_view(names_).substr(entries_[i].start, entries_[i].size);
  }
  FileStamp Stamp(std::size_t i) const { return entries_[i].stamp; }
  StaleRule Rule(std::size_t i) const { return entries_[i].rule; }

 private:
  struct Entry {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    FileStamp stamp;
    StaleRule rule = StaleRule::kPage;
  };
  std::string names_;
  std::vector<Entry> entries_;
};

class SiteRun {
 public:
  SiteRun(const Workspace& workspace, const ProjectSettings& settings, const RunControl& control);
  SiteRun(const SiteRun&) = delete;
  SiteRun& operator=(const SiteRun&) = delete;
  ~SiteRun();

  /// The whole run; see CreateArticlesAndIndex.
  RunOutcome Run(const std::optional<std::string>& article_template,
                 const std::optional<std::string>& index_template);

 private:
  // What the run knows of one article besides what the next record keeps.
  struct ArticleState {
    RecordedArticle::Outcome standing = RecordedArticle::Outcome::kSkipped;
    bool read = false;  // this run read it
    bool due = false;   // this run makes and writes its page
  };

  // The phases, in the order Run calls them. Each that can stop the run
  // answers false, with the outcome's status set; SiteStands answers true
  // when the last run left nothing to do.
  bool CheckInputs(const std::optional<std::string>& article_template,
                   const std::optional<std::string>& index_template);
  void TakeOutputFolder();
  void TakeRecord();
  void FindChangedArticles();
  bool ReadArticleHeads();
  void ClaimNames();
  void LookAtStandingPages();
  bool SiteStands();
  void TakeRecordSnippets();
  void NoteBegunPages();
  void LookAtCopies();
  bool CopyFiles();
  bool WritePages();
  bool WriteSiteOutputs();
  void CheckLinks();
  void SweepStale();
  void KeepRecord();
  RunOutcome Finish();

  // Steps of the phases.
  bool ListInputFolder();
  bool ReadTemplates(const std::string& article_template, const std::string& index_template);
  void FindTemplateLinks(const std::string& path, std::string_view text);
  void DropClaimedCopies(const PageClaims& claims);
  bool IsCopy(std::string_view name) const;
  // Notes a link of `page` (the page of `article`, or a template's path)
  // to `address` when it names nothing the run made: looked for on the
  // disk once all is written.
  void CheckLink(int article, const std::string& page, std::string_view address);
  void NameOf(const RecordedArticle& a, int number, std::string* raw, std::string* name) const;
  bool Reserved(std::string_view name) const;
  void GivePage(int i, bool kept_name);
  void FindMovedPages(const PageClaims& claims,
                      const std::vector<std::pair<int, std::string>>& renamed);
  bool KeepUnreadable(int i, const FileError& error);
  // An article dated after the run's now, which waits for its day unless
  // the project publishes future posts.
  bool HeldForItsDate(const RecordedArticle& a) const;
  // An article held back for its date whose day has come: read again.
  bool DueNow(const RecordedArticle& a) const;
  // The article's entry of the last record, whatever this run makes of it.
  const RecordedArticle* Before(int i) const;
  bool Stop(RunStatus status, std::string subject = {}, FileError error = {});
  void Note(int article, RunNote note);
  std::string PathOf(const RecordedArticle& a) const { return input_prefix_ + a.file; }
  RecordedArticle& Entry(int i) { return entries_[At(i)]; }
  ArticleState& State(int i) { return state_[At(i)]; }

  const Workspace& workspace_;
  FileSystem& fs_;
  const ProjectSettings& settings_;
  const RunControl& control_;
  RunObserver* const observer_;
  RunOutcome outcome_;
  std::vector<int> note_order_;  // the article each note is about; -1 before all

  // The inputs, as checked.
  std::string index_name_;
  std::string input_folder_;
  std::string output_folder_;
  std::string input_prefix_;
  std::string record_path_;
  std::unique_ptr<RecordReadAhead> record_ahead_;
  ArticleListing listing_;
  std::vector<std::string> not_files_;
  std::unordered_set<std::string> article_names_;  // when the output folder is the input folder
  NamesFound existing_;  // the output folder's names when the run began
  std::vector<std::string> temporary_;
  std::string article_template_;
  std::string index_template_;
  std::string color_;
  std::optional<SiteAddress> address_;  // when the site has a feed
  std::string feed_url_;
  std::optional<ArticleStyle> style_;
  std::uint64_t fingerprint_ = 0;
  std::uint64_t site_fingerprint_ = 0;
  std::unique_ptr<FolderLock> lock_;

  // The articles, in the listing's order: each one's entry of the next
  // record and the run's state beside it.
  int count_ = 0;
  std::vector<RecordedArticle> entries_;
  std::vector<ArticleState> state_;
  std::vector<int> in_record_;  // each article's position in the last record, or -1
  std::vector<int> to_read_;
  std::unordered_map<int, FileError> unreadable_;
  std::vector<std::unique_ptr<ReadableFile>> open_files_;
  std::vector<int> standing_;  // pages that may stand as the last run left them
  std::vector<int> listed_;    // the articles with a page, in the order written
  std::vector<std::pair<std::string, std::string>> moved_;  // old name, new page
  // The pages of articles that had one and are held back now: removed
  // even where stale pages are kept.
  std::unordered_set<std::string> withdrawn_;

  // What the last run left.
  bool trusted_ = false;  // the record's pages were made as this run makes them
  std::vector<RecordedArticle> recorded_;  // the record's entries, when not taken as entries_
  bool in_order_ = false;  // entries_ are the record's own
  std::unordered_map<int, RecordedArticle> before_;  // in order: the entries of articles read
  std::size_t recorded_count_ = 0;
  std::uint64_t record_check_ = 0;
  std::optional<std::vector<RecordedOutput>> site_as_recorded_;
  PreviousOutputs previous_;
  std::future<RecordSnippets> snippets_ahead_;

  // The site's other files: those found, in byte order of their names,
  // whether each is due to be copied, and what the last record says of
  // the copies it made, by name.
  bool same_folder_ = false;  // the output folder is the input folder
  std::future<AssetListing> assets_ahead_;
  std::vector<AssetFile> copies_;
  std::vector<char> copy_due_;
  std::unordered_map<std::string, RecordedOutput> copied_before_;
  // The links of the run's pages and templates that name nothing the run
  // made: the page, the address as written, the name it gives.
  struct LinkToCheck {
    int article = 0;
    std::string page;
    std::string address;
    std::string name;
  };
  std::vector<LinkToCheck> links_to_check_;
  // The templates' links the same in every page, checked once: the
  // template's path, the address.
  std::vector<std::pair<std::string, std::string>> template_links_;
  std::string site_path_;  // the home page URL's path, for links from the root
  std::unordered_set<std::string> made_names_;  // filled when a link is first checked

  std::vector<std::unique_ptr<SiteOutput>> outputs_;
  std::unique_ptr<OutputWriter> writer_;
};

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_SITE_RUN_H_
