#include "generator/site_run.h"

#include <algorithm>
#include <atomic>

#include "generator/article_reader.h"
#include "generator/ordered_work.h"
#include "generator/page_encoding.h"
#include "generator/page_naming.h"
#include "generator/site_address.h"
#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"

namespace bm {
namespace {

using Outcome = RecordedArticle::Outcome;

// What the first pass learns of an article that is due.
struct HeadRead {
  std::optional<NoteKind> skipped;
  FileError error;  // kUnreadable: why
  FileIdentity identity;
  ArticleHead head;
};

// The first pass's work on one article: its head, read from the file at
// `path`, which is left open in *keep when given.
HeadRead ReadHead(FileSystem& fs, const ArticleStyle& style, std::string_view file,
                  const std::string& path, std::unique_ptr<ReadableFile>* keep) {
  HeadRead head;
  thread_local ArticleBytes read;  // its room kept from article to article
  head.skipped = ReadArticle(fs, path, &read, &head.error, keep);
  // An article that could not be read has no version: the next run reads
  // it again.
  if (head.skipped == NoteKind::kUnreadable) return head;
  head.identity = read.identity;
  if (!head.skipped) head.skipped = ReaderFor(file).Head(style, read.bytes, &head.head);
  return head;
}

}  // namespace

void PreviousOutputs::Add(std::string_view name, FileStamp stamp, StaleRule rule) {
  entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                      static_cast<std::uint32_t>(name.size()), stamp, rule});
  names_.append(name);
}

SiteRun::SiteRun(const Workspace& workspace, const ProjectSettings& settings,
                 const RunControl& control)
    : workspace_(workspace),
      fs_(workspace.fs()),
      settings_(settings),
      control_(control),
      observer_(control.observer) {}

SiteRun::~SiteRun() = default;

RunOutcome SiteRun::Run(const std::optional<std::string>& article_template,
                        const std::optional<std::string>& index_template) {
  if (!CheckInputs(article_template, index_template)) return Finish();
  TakeOutputFolder();
  TakeRecord();
  FindChangedArticles();
  if (!ReadArticleHeads()) return Finish();
  ClaimNames();
  LookAtStandingPages();
  LookAtCopies();
  if (SiteStands()) return Finish();
  TakeRecordSnippets();
  NoteBegunPages();
  if (!CopyFiles() || !WritePages() || !WriteSiteOutputs()) return Finish();
  CheckLinks();
  SweepStale();
  KeepRecord();
  return Finish();
}

bool SiteRun::Stop(RunStatus status, std::string subject, FileError error) {
  outcome_.status = status;
  outcome_.subject = std::move(subject);
  outcome_.error = std::move(error);
  return false;
}

void SiteRun::Note(int article, RunNote note) {
  outcome_.notes.push_back(std::move(note));
  note_order_.push_back(article);
}

RunOutcome SiteRun::Finish() {
  if (writer_) outcome_.filesChanged = writer_->changed();
  // Notes in the order of the articles they are about.
  outcome_.notes = NotesInOrder(std::move(outcome_.notes), note_order_);
  return std::move(outcome_);
}

bool SiteRun::CheckInputs(const std::optional<std::string>& article_template,
                          const std::optional<std::string>& index_template) {
  if (!article_template) return Stop(RunStatus::kNoArticleTemplate);
  if (!index_template) return Stop(RunStatus::kNoIndexTemplate);
  // A path that names a file is a folder that does not exist.
  if (!FolderExists(fs_, settings_.inputFolder)) return Stop(RunStatus::kInputFolderMissing);
  if (!FolderExists(fs_, settings_.outputFolder)) return Stop(RunStatus::kOutputFolderMissing);
  if (!IsSafeExtension(settings_.fileExtension))
    return Stop(RunStatus::kBadExtension, settings_.fileExtension);
  index_name_ = IndexPageName(settings_.fileExtension);
  // Both folders are found once, whatever the case of their names, so no
  // article and no page has to look for them again.
  input_folder_ = ResolvePath(fs_, settings_.inputFolder);
  output_folder_ = ResolvePath(fs_, settings_.outputFolder);
  input_prefix_ = WithTrailingSlash(input_folder_);
  // The record is read while the input folder is listed: on a large site
  // the two take about as long as each other.
  if (!workspace_.record_folder().empty())
    record_path_ =
        JoinPath(workspace_.record_folder(), BuildRecordName(input_folder_, output_folder_));
  record_ahead_ = std::make_unique<RecordReadAhead>(fs_, record_path_);
  // The site's other files are found meanwhile too, unless the pages are
  // written among them.
  same_folder_ = SameFolder(fs_, input_folder_, output_folder_);
  if (!same_folder_)
    assets_ahead_ = std::async(std::launch::async, [this] {
      return ListAssetFiles(fs_, input_folder_, output_folder_);
    });
  return ListInputFolder() && ReadTemplates(*article_template, *index_template);
}

bool SiteRun::ListInputFolder() {
  FileError error;
  listing_ = ListArticles(fs_, input_folder_, &error, &not_files_);
  if (listing_.empty() && !error.reason.empty())
    return Stop(RunStatus::kInputFolderUnreadable, {}, std::move(error));
  if (listing_.empty()) return Stop(RunStatus::kNoArticles, input_folder_);
  count_ = static_cast<int>(listing_.size());
  // Pages written into the input folder could land on an article of the
  // run, however the two folders are spelled.
  if (same_folder_) {
    for (std::size_t i = 0; i < listing_.size(); ++i)
      article_names_.insert(std::string(listing_.Name(i)));
    // The index page would take an article's place: nothing is written.
    if (article_names_.contains(index_name_))
      return Stop(RunStatus::kIndexWouldReplaceArticle, JoinPath(input_folder_, index_name_));
  }
  if (assets_ahead_.valid()) {
    AssetListing assets = assets_ahead_.get();
    copies_ = std::move(assets.files);
    if (assets.articlesInSubfolders > 0)
      Note(-1, {.kind = NoteKind::kArticlesInSubfolders,
                .path = input_folder_,
                .count = assets.articlesInSubfolders});
    for (std::string& link : assets.linksOut) Note(-1, {NoteKind::kLinkOutside, std::move(link)});
    for (FileError& error : assets.unlisted)
      Note(-1, {NoteKind::kFolderUnreadable, std::move(error.path), {}, {},
                std::move(error.reason)});
  }
  // The output folder's names, so a page that is not there yet is written
  // without a look first. A page another run writes meanwhile is found
  // when this one writes it.
  temporary_ = ListOutputFolder(fs_, output_folder_, &existing_);
  return true;
}

bool SiteRun::ReadTemplates(const std::string& article_template,
                            const std::string& index_template) {
  // Both are read once, before anything is written.
  if (!ReadTemplate(workspace_, TemplateKind::kArticle, article_template, &article_template_,
                    &outcome_) ||
      !ReadTemplate(workspace_, TemplateKind::kIndex, index_template, &index_template_, &outcome_))
    return false;
  color_ = HtmlColorText(settings_.backgroundColor);
  if (settings_.feedAndSitemap) address_ = SiteAddressOf(settings_.homePageUrl);
  if (address_) feed_url_ = address_->feed;
  style_.emplace(ArticleStyle{article_template_, settings_.homePageUrl, color_, index_name_,
                              feed_url_, SnippetCutLength(settings_.snippetLength),
                              IsUtf8Template(article_template_), IsUtf8Template(index_template_),
                              NamesFromTitle(settings_.outputNaming)});
  // Links from the server's root are the site's when under its folder.
  if (const std::optional<SiteAddress> site = SiteAddressOf(settings_.homePageUrl)) {
    const std::size_t slash = site->folder.find('/', site->folder.find("//") + 2);
    site_path_ = slash == std::string::npos ? "/" : site->folder.substr(slash);
  }
  // The templates' own files travel with the site, except where the pages
  // are written among the articles.
  if (!same_folder_) {
    FindTemplateLinks(LocateTemplate(workspace_, TemplateKind::kArticle, article_template).path,
                      article_template_);
    FindTemplateLinks(LocateTemplate(workspace_, TemplateKind::kIndex, index_template).path,
                      index_template_);
  }
  fingerprint_ = WithMarkdownRenderer(StyleFingerprint(settings_, *style_));
  site_fingerprint_ = SiteFingerprint(fingerprint_, index_template_, settings_);
  return true;
}

void SiteRun::TakeOutputFolder() {
  // One run at a time writes into an output folder. A run that was killed
  // left its temporary files behind, which this one clears away.
  lock_ = fs_.LockFolder(output_folder_, nullptr);
  writer_ = std::make_unique<OutputWriter>(
      fs_, output_folder_, [this](RunNote note) { Note(count_, std::move(note)); });
  outputs_ = SiteOutputs(settings_, index_name_, feed_url_, count_);
  for (std::string& path : ClearTemporaryFiles(fs_, output_folder_, temporary_)) {
    Note(-1, {NoteKind::kTemporaryRemoved, std::move(path)});
    writer_->CountRemoved();
  }
  for (std::string& path : not_files_) Note(-1, {NoteKind::kNotAFile, std::move(path)});
}

void SiteRun::TakeRecord() {
  // Read ahead without the snippets, most of a record: only a run that
  // makes the index page again needs them (TakeRecordSnippets).
  std::optional<BuildRecord> record = record_ahead_->Take(&record_check_);
  if (record_ahead_->unusable()) Note(-1, {NoteKind::kRecordNotUsed, record_path_});
  record_ahead_.reset();
  // Pages a run began and never recorded, as it died: this run's to sweep.
  if (std::string begun; !record_path_.empty() &&
                         fs_.ReadFile(BegunPagesPath(record_path_), &begun, nullptr))
    for (const std::string& name : ParseBegunPages(begun)) previous_.Add(name, {}, StaleRule::kBegun);
  if (!record || record->inputFolder != input_folder_ || record->outputFolder != output_folder_)
    return;
  // Every file the last run left, whether or not its fingerprint is this
  // run's: what this run does not make again is stale.
  for (const RecordedArticle& a : record->articles)
    if (a.outcome == Outcome::kPage) previous_.Add(a.page, a.pageStamp, StaleRule::kPage);
  for (const RecordedOutput& o : record->outputs) previous_.Add(o.name, o.stamp, o.rule);
  // The copies stand whatever the pages were made with: their bytes are
  // the sources'. They are looked at apart from the other outputs.
  if (!control_.full)
    for (RecordedOutput& o : record->outputs)
      if (o.rule == StaleRule::kCopy) copied_before_.emplace(o.name, std::move(o));
  std::erase_if(record->outputs, [](const RecordedOutput& o) { return o.rule == StaleRule::kCopy; });
  recorded_count_ = record->articles.size();
  // What each unchanged article gave, when the pages were made as this run
  // makes them.
  trusted_ = record->fingerprint == fingerprint_ && !control_.full;
  if (trusted_ && record->siteFingerprint == site_fingerprint_)
    site_as_recorded_ = std::move(record->outputs);
  // Kept whether trusted or not: the names given and the texts of an
  // article that cannot be read now outlast a change of template or --full.
  recorded_ = std::move(record->articles);
}

void SiteRun::FindChangedArticles() {
  in_record_ = PositionsInRecord(
      count_, [&](int i) { return listing_.Name(At(i)); }, recorded_);
  // The record's own entries are taken, without a copy, when they are the
  // articles in the same order and were made as this run makes them.
  in_order_ = trusted_ && std::ssize(recorded_) == count_;
  for (int i = 0; in_order_ && i < count_; ++i) in_order_ = in_record_[At(i)] == i;
  entries_ = in_order_ ? std::move(recorded_) : std::vector<RecordedArticle>(At(count_));
  state_.assign(At(count_), {});
  if (!in_order_)
    for (int i = 0; i < count_; ++i) Entry(i).file = listing_.Name(At(i));
  // The files the record knows are looked at on every thread.
  std::vector<FileIdentity> seen(trusted_ ? in_record_.size() : 0);
  const std::unique_ptr<FolderLooks> looks = fs_.LookIn(input_folder_);
  ParallelFor(static_cast<int>(seen.size()), ThreadsFor(control_.threads, count_), [&](int i) {
    if (in_record_[At(i)] < 0) return;
    const FileInfo info = looks->Identify(entries_[At(i)].file);
    seen[At(i)] = {info.size, info.mtimeNs, info.inode};
  });
  for (int i = 0; i < count_; ++i) {
    RecordedArticle& a = Entry(i);
    const int r = seen.empty() ? -1 : in_record_[At(i)];
    RecordedArticle* entry = r < 0 ? nullptr : in_order_ ? &a : &recorded_[At(r)];
    if (entry && seen[At(i)] == entry->identity && !DueNow(*entry)) {
      if (entry != &a) a = std::move(*entry);
      State(i).standing = a.outcome;
      continue;
    }
    if (in_order_) {
      std::string file = a.file;
      before_.emplace(i, std::move(a));
      a = {};
      a.file = std::move(file);
    }
    State(i).read = true;
    to_read_.push_back(i);
  }
  listing_ = {};
  // A run that makes the index page again takes the snippets of the pages
  // that stand from the record. When that is sure by now (an article is
  // new, changed or gone, or the index page is made otherwise), they are
  // read meanwhile.
  if (style_->cutLength > 0 && trusted_ && !in_record_.empty() &&
      (!site_as_recorded_ || !to_read_.empty() || At(count_) != recorded_count_))
    snippets_ahead_ = std::async(std::launch::async, [this] {
      return LoadRecordSnippets(fs_, record_path_, record_check_);
    });
}

bool SiteRun::HeldForItsDate(const RecordedArticle& a) const {
  return !settings_.publishFuture && ArticleTime(std::chrono::seconds(a.dateSeconds)) > control_.now;
}

bool SiteRun::DueNow(const RecordedArticle& a) const {
  return a.outcome == Outcome::kHeld && !a.draft && !HeldForItsDate(a);
}

const RecordedArticle* SiteRun::Before(int i) const {
  if (!state_[At(i)].read) return &entries_[At(i)];  // the entry is the record's
  if (in_order_) {
    const auto found = before_.find(i);
    return found == before_.end() ? nullptr : &found->second;
  }
  const int r = in_record_.empty() ? -1 : in_record_[At(i)];
  return r < 0 ? nullptr : &recorded_[At(r)];
}

bool SiteRun::KeepUnreadable(int i, const FileError& error) {
  // An article that is there but cannot be read now keeps what it had:
  // its page, its entry and its name. It is read again next time.
  const RecordedArticle* before = Before(i);
  if (!before || before->outcome != Outcome::kPage) return false;
  RecordedArticle kept = *before;
  kept.identity = {};
  Entry(i) = std::move(kept);
  State(i) = {.standing = Outcome::kPage, .read = false, .due = false};
  Note(i, {NoteKind::kUnreadable, PathOf(Entry(i)), {}, {}, error.reason});
  return true;
}

bool SiteRun::ReadArticleHeads() {
  if (observer_) observer_->RunStarted(count_);
  // The first pass learns each article's title and keeps none of its
  // bytes: the names decide which article wins a page before any page is
  // written, and the second pass reads the winners again, which costs less
  // than room for every article. It keeps the files open instead, as many
  // as the system lets it: going back to a file's start costs less than
  // opening it again. The run's own thread only takes what the workers
  // learn, so every thread of the run reads.
  const int threads = ThreadsFor(control_.threads, static_cast<int>(to_read_.size()));
  open_files_.resize(At(count_));
  std::atomic<std::ptrdiff_t> room = static_cast<std::ptrdiff_t>(fs_.FilesToKeepOpen());
  OrderedWork<HeadRead> heads(
      static_cast<int>(to_read_.size()), threads > 1 ? threads : 0, 16, 64 * threads, [&](int r) {
        const int i = to_read_[At(r)];
        const RecordedArticle& a = entries_[At(i)];
        return ReadHead(fs_, *style_, a.file, PathOf(a),
                        room.fetch_sub(1) > 0 ? &open_files_[At(i)] : nullptr);
      });
  for (std::size_t r = 0; r < to_read_.size(); ++r) {
    if (control_.cancel && control_.cancel->load()) return Stop(RunStatus::kCancelled);
    HeadRead read = heads.Take(static_cast<int>(r));
    const int i = to_read_[r];
    if (read.skipped == NoteKind::kUnreadable && KeepUnreadable(i, read.error)) continue;
    RecordedArticle& a = Entry(i);
    a.identity = read.identity;
    if (read.skipped) {
      State(i).standing = Outcome::kSkipped;
      a.skipKind = *read.skipped;
      a.skipReason = std::move(read.head.badFrontMatter);
      if (!read.error.reason.empty()) unreadable_[i] = std::move(read.error);
      continue;
    }
    a.title = std::move(read.head.title.title);
    a.nameTitle = std::move(read.head.title.nameTitle);
    if (a.nameTitle == a.title) a.nameTitle.clear();
    a.windows1252 = read.head.windows1252;
    a.tags = std::move(read.head.tags);
    a.unknownKeys = std::move(read.head.unknownKeys);
    a.ownDate = read.head.date.has_value();
    a.dateSeconds = (a.ownDate ? *read.head.date : DateOf(a.file, a.identity))
                        .time_since_epoch()
                        .count();
    a.draft = read.head.draft;
    State(i).standing = a.draft || HeldForItsDate(a) ? Outcome::kHeld : Outcome::kPage;
  }
  if (!to_read_.empty()) site_as_recorded_.reset();
  std::vector<int>().swap(to_read_);
  return true;
}

void SiteRun::ClaimNames() {
  // Every article gets a page of its own, and a page keeps its name. First
  // the pages whose title still gives the name it gave when they were
  // named keep it; then the others are named, in the order of the list, by
  // their title or, where that name is taken, by it and a number.
  PageClaims claims;
  std::vector<std::pair<int, int>> to_name;  // the article, its number in the naming
  std::string raw, name;  // rooms kept from article to article
  std::unordered_set<std::string> unknown_keys;  // each noted once
  int named = 0;
  for (int i = 0; i < count_; ++i) {
    RecordedArticle& now = Entry(i);
    if (State(i).standing == Outcome::kSkipped) {
      Note(i, {now.skipKind, PathOf(now), {}, {},
               now.skipKind == NoteKind::kBadFrontMatter ? now.skipReason
                                                         : std::move(unreadable_[i].reason)});
      continue;
    }
    for (const std::string& key : now.unknownKeys)
      if (unknown_keys.insert(key).second) Note(i, {NoteKind::kUnknownKey, PathOf(now), key});
    if (State(i).standing == Outcome::kHeld) {
      // No page, no entry, no tag: a page it had is taken down.
      const RecordedArticle* before = Before(i);
      if (before && before->outcome == Outcome::kPage) withdrawn_.insert(before->page);
      now.page.clear();
      now.pageBase.clear();
      if (now.draft)
        Note(i, {NoteKind::kDraft, PathOf(now)});
      else
        Note(i, {NoteKind::kHeldUntil, PathOf(now),
                 DateText(ArticleTime(std::chrono::seconds(now.dateSeconds)))});
      continue;
    }
    if (now.windows1252 && IsMarkdownFileName(now.file))
      Note(i, {NoteKind::kMarkdownNotUtf8, PathOf(now)});
    ++named;
    // A name is made here only for an article that had a page: on a first
    // build every article is named once, below.
    const RecordedArticle* before = Before(i);
    bool keeps = before && before->outcome == Outcome::kPage;
    if (keeps) {
      NameOf(now, named, &raw, &name);
      keeps = name == (before->pageBase.empty() ? before->page : before->pageBase) &&
              !Reserved(before->page) && claims.Owner(before->page) < 0;
    }
    if (!keeps) {
      to_name.emplace_back(i, named);
      continue;
    }
    if (before != &now) {
      now.page = before->page;
      now.pageBase = before->pageBase;
    }
    claims.Claim(now.page, i);
    GivePage(i, true);
  }
  std::vector<std::pair<int, std::string>> renamed;  // the article, its page before
  for (const auto& [i, number] : to_name) {
    RecordedArticle& now = Entry(i);
    if (const RecordedArticle* before = Before(i); before && before->outcome == Outcome::kPage)
      renamed.emplace_back(i, before->page);
    NameOf(now, number, &raw, &name);
    now.page = name;
    for (int n = 2; Reserved(now.page) || claims.Owner(now.page) >= 0; ++n)
      now.page = NumberedPageName(name, settings_.outputNaming, settings_.fileExtension, n);
    now.pageBase.clear();
    if (now.page != name) {
      now.pageBase = name;
      Note(i, {NoteKind::kPageRenamed, PathOf(now), now.page, name});
    }
    claims.Claim(now.page, i);
    GivePage(i, false);
  }
  FindMovedPages(claims, renamed);
  DropClaimedCopies(claims);
  article_names_ = {};
  before_ = {};
  std::vector<RecordedArticle>().swap(recorded_);
  for (int i = 0; i < count_; ++i)
    if (!State(i).due) open_files_[At(i)].reset();  // no page to make
}

void SiteRun::NameOf(const RecordedArticle& a, int number, std::string* raw,
                     std::string* name) const {
  PageFileNameInto(a.nameTitle.empty() ? a.title : a.nameTitle, settings_.outputNaming,
                   settings_.fileExtension, number, raw);
  CleanFileNameInto(*raw, name);
  if (name->size() > kLongestPageName)
    *name = NumberedPageName(*name, settings_.outputNaming, settings_.fileExtension, 1);
}

bool SiteRun::Reserved(std::string_view name) const {
  // An article's own file, where the output folder is the input folder, or
  // a name the site keeps for itself (the index page).
  if (!article_names_.empty() && article_names_.contains(std::string(name))) return true;
  return std::ranges::any_of(outputs_, [&](const std::unique_ptr<SiteOutput>& output) {
    return output->OutranksPages() && output->Claims(name);
  });
}

void SiteRun::GivePage(int i, bool kept_name) {
  ArticleState& state = State(i);
  const RecordedArticle& now = Entry(i);
  // The other outputs that want the name leave that file out.
  for (const std::unique_ptr<SiteOutput>& output : outputs_)
    if (!output->OutranksPages() && output->Claims(now.page)) writer_->Yield(now.page);
  state.standing = Outcome::kPage;
  // A page stands when it is where the last run put it, as it left it.
  state.due = state.read || !kept_name;
  if (!state.due) standing_.push_back(i);
}

void SiteRun::FindMovedPages(const PageClaims& claims,
                             const std::vector<std::pair<int, std::string>>& renamed) {
  // A page whose name changed (a new title, another naming) leaves a
  // redirect at its old address, unless another page has that name now.
  for (const auto& [i, old_page] : renamed) {
    const RecordedArticle& now = Entry(i);
    if (old_page == now.page || Reserved(old_page) || claims.Owner(old_page) >= 0 ||
        IsCopy(old_page))
      continue;
    moved_.emplace_back(old_page, now.page);
    Note(i, {NoteKind::kPageMoved, PathOf(now), now.page, old_page});
  }
}

void SiteRun::LookAtStandingPages() {
  const std::unique_ptr<FolderLooks> looks = fs_.LookIn(output_folder_);
  ParallelFor(static_cast<int>(standing_.size()), ThreadsFor(control_.threads, count_),
              [&](int s) {
                const int i = standing_[At(s)];
                const RecordedArticle& a = entries_[At(i)];
                const FileInfo page = looks->Identify(a.page, false);
                state_[At(i)].due = page.kind != FileKind::kFile || StampOf(page) != a.pageStamp;
              });
  std::vector<int>().swap(standing_);
  if (settings_.feedAndSitemap && feed_url_.empty())
    Note(count_, {NoteKind::kNoFeedAddress, JoinPath(output_folder_, std::string(kFeedFileName)),
                  {}, {}, settings_.homePageUrl});
}

bool SiteRun::SiteStands() {
  // Nothing changed since the last run: no article, no page and no file it
  // wrote, so its index page, feed and record still hold.
  if (!site_as_recorded_ || writer_->changed() != 0 || At(count_) != recorded_count_ ||
      std::ranges::any_of(state_, [](const ArticleState& s) { return s.due; }) ||
      copies_.size() != copied_before_.size() ||
      std::ranges::any_of(copy_due_, [](char due) { return due != 0; }) ||
      !OutputsStand(fs_, output_folder_, *site_as_recorded_))
    return false;
  for (const ArticleState& s : state_)
    if (s.standing == Outcome::kPage) ++outcome_.pagesWritten;
  outcome_.pagesUpToDate = outcome_.pagesWritten;
  outcome_.filesCopied = outcome_.filesCopiedUpToDate = static_cast<int>(copies_.size());
  if (observer_) observer_->ArticleDone(count_, count_);
  return true;
}

}  // namespace bm
