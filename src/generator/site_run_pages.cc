// The run's phases that write: the pages, the site's other outputs, the
// sweep of what is stale, and the record.
#include <atomic>
#include <functional>

#include "generator/article_reader.h"
#include "generator/ordered_work.h"
#include "generator/page_encoding.h"
#include "generator/site_run.h"
#include "generator/tags.h"
#include "workspace/app_location.h"
#include "workspace/path.h"

namespace bm {
namespace {

using Outcome = RecordedArticle::Outcome;

// What the second pass did with an article whose page is due: the page is
// made and written on the worker that read the article.
struct DuePage {
  std::optional<NoteKind> skipped;  // it changed since the first pass, or cannot be read now
  FileError error;                  // why it cannot be read
  bool stopped = false;  // the run stopped before it: nothing read, nothing written
  FileIdentity identity;
  std::optional<std::string> snippet;
  std::vector<std::string> links;  // what the body links to
  OutputWrite write;
};

// Where the second pass writes a page, and when it must stop.
struct PageOutput {
  const OutputWriter& writer;
  const NamesFound& existing;  // the folder's names when the run began
  const std::function<bool()>& stopping;
  std::string_view extension;  // of the pages, for the links to the tag pages
};

// The second pass's work on one article whose page is due: the article read
// again from the file at `path` (or from `open`, the file the first pass
// left open), its page made and written, unless the run stops first.
DuePage MakeAndWritePage(FileSystem& fs, const ArticleStyle& style, const RecordedArticle& a,
                         const std::string& path, std::unique_ptr<ReadableFile> open,
                         const PageOutput& out) {
  DuePage page;
  page.stopped = out.stopping();
  if (page.stopped) return page;
  thread_local ArticleBytes read;
  read.identity = a.identity;
  page.skipped = ReadArticleAgain(fs, path, a.identity, &read, &page.error, std::move(open));
  if (page.skipped) return page;
  page.identity = read.identity;
  const std::string date = DateText(DateOf(a, page.identity));
  std::string tags = TagLinks(a.tags, out.extension);
  std::string converted;
  const std::string_view tags_shown = ForPage(style.utf8ArticlePage, tags, &converted);
  MadePage made;
  page.skipped = ReaderFor(a.file).Page(style, read.bytes, a.title, read.identity != a.identity,
                                        date, tags_shown, &made);
  if (page.skipped) return page;
  page.stopped = out.stopping();
  if (page.stopped) return page;
  const std::string_view piece = made.page;
  page.write = out.writer.Replace(a.page, std::span(&piece, 1), out.existing.MayHold(a.page));
  page.snippet = std::move(made.snippet);
  page.links = std::move(made.links);
  return page;
}

}  // namespace

void SiteRun::TakeRecordSnippets() {
  // The pages that stand keep their snippets from the record, left on the
  // disk until now; should it be another record by now, they are made
  // again. Without snippets the record holds none to take.
  if (style_->cutLength == 0) return;
  std::vector<int> standing;
  for (int i = 0; i < count_; ++i)
    if (!State(i).due && State(i).standing == Outcome::kPage) standing.push_back(i);
  if (standing.empty()) return;
  RecordSnippets snippets = snippets_ahead_.valid()
                                ? snippets_ahead_.get()
                                : LoadRecordSnippets(fs_, record_path_, record_check_);
  for (const int i : standing) {
    const int r = At(i) < in_record_.size() ? in_record_[At(i)] : -1;
    if (snippets && r >= 0 && At(r) < snippets->size())
      Entry(i).snippet = std::move((*snippets)[At(r)]);
    else
      State(i).due = true;
  }
}

void SiteRun::NoteBegunPages() {
  // The new files this run is about to create, named where the next run
  // finds them should this one die before it keeps its record.
  if (record_path_.empty()) return;
  std::string names;
  for (int i = 0; i < count_; ++i)
    if (State(i).due && !existing_.MayHold(Entry(i).page)) names += Entry(i).page + "\n";
  for (const auto& [from, to] : moved_)
    if (!existing_.MayHold(from)) names += from + "\n";
  // A copy's name may hold a line end, which the file cannot: such a copy
  // is known once the record is kept.
  for (std::size_t c = 0; c < copies_.size(); ++c)
    if (copy_due_[c] && !copied_before_.contains(copies_[c].name) &&
        copies_[c].name.find('\n') == std::string::npos)
      names += copies_[c].name + "\n";
  if (names.empty()) return;
  const std::string path = BegunPagesPath(record_path_);
  const std::string_view piece = names;
  FileWrite done;
  // Without it a run goes on as before: the pages are known once the
  // record is kept.
  if (MakeFolders(fs_, FolderOf(path)))
    ReplaceFile(fs_, path, std::span(&piece, 1), ReplacePolicy::kSitePage, &done, nullptr);
}

bool SiteRun::WritePages() {
  // The workers make and write the pages that are due; this thread takes
  // them in the order of the list, so notes, progress and a failure come
  // in it, and lists every page in the index.
  std::vector<int> due;
  for (int i = 0; i < count_; ++i)
    if (State(i).due) due.push_back(i);
  const int threads = ThreadsFor(control_.threads, static_cast<int>(due.size()));
  std::atomic<bool> halted = false;  // the run stops: no more pages
  const std::function<bool()> stopping = [&] {
    return halted.load() || (control_.cancel && control_.cancel->load());
  };
  const PageOutput out{*writer_, existing_, stopping, settings_.fileExtension};
  OrderedWork<DuePage> pages(
      static_cast<int>(due.size()), threads > 1 ? threads : 0, 16, 64 * threads, [&](int d) {
        const int i = due[At(d)];
        const RecordedArticle& a = entries_[At(i)];
        return MakeAndWritePage(fs_, *style_, a, PathOf(a), std::move(open_files_[At(i)]), out);
      });
  int next_due = 0;
  // Pages the workers wrote ahead of the one the run stops at count too.
  const auto stop_pages = [&](RunStatus status, FileError failure) {
    halted = true;
    for (; next_due < std::ssize(due); ++next_due) {
      const DuePage page = pages.Take(next_due);
      if (!page.write.ok) continue;
      writer_->Count(page.write.done);
      ++outcome_.pagesWritten;
      ++(page.write.done == FileWrite::kUnchanged ? outcome_.pagesUpToDate : outcome_.pagesUpdated);
      if (observer_) observer_->ArticleDone(due[At(next_due)] + 1, count_);
    }
    return Stop(status, {}, std::move(failure));
  };
  for (int i = 0; i < count_; ++i) {
    if (control_.cancel && control_.cancel->load()) return stop_pages(RunStatus::kCancelled, {});
    RecordedArticle& a = Entry(i);
    if (State(i).due) {
      DuePage page = pages.Take(next_due++);
      if (page.stopped) return stop_pages(RunStatus::kCancelled, {});
      if (page.skipped) {
        // Recorded as never seen, so the next run reads it again; its page,
        // if it has one, stays.
        RecordedArticle unread;
        unread.file = std::move(a.file);
        unread.skipKind = NoteKind::kUnreadable;
        unread.page = std::move(a.page);
        a = std::move(unread);
        State(i).standing = Outcome::kSkipped;
        Note(i, {*page.skipped, PathOf(a), {}, {}, std::move(page.error.reason)});
        if (observer_) observer_->ArticleDone(i + 1, count_);
        continue;
      }
      if (!page.write.ok)
        return stop_pages(RunStatus::kPageWriteFailed, std::move(page.write.error));
      a.identity = page.identity;
      writer_->Count(page.write.done);
      ++(page.write.done == FileWrite::kUnchanged ? outcome_.pagesUpToDate : outcome_.pagesUpdated);
      if (page.write.done == FileWrite::kReplacedLink)
        Note(i, {NoteKind::kLinkReplaced, PathOf(a), a.page});
      a.pageStamp = page.write.stamp;
      a.snippet = std::move(page.snippet);
      for (const std::string& address : page.links) CheckLink(i, writer_->PathOf(a.page), address);
    }
    if (State(i).standing == Outcome::kPage) {
      a.dateSeconds = DateOf(a, a.identity).time_since_epoch().count();
      listed_.push_back(i);
      ++outcome_.pagesWritten;
      if (!State(i).due) ++outcome_.pagesUpToDate;
    }
    if (observer_) observer_->ArticleDone(i + 1, count_);
  }
  existing_.Clear();
  return true;
}

bool SiteRun::WriteSiteOutputs() {
  SiteContents site{fs_,       settings_,     *style_,  index_template_, address_ ? &*address_ : nullptr,
                    feed_url_, input_prefix_, entries_, listed_,         moved_};
  for (const std::unique_ptr<SiteOutput>& output : outputs_)
    if (!output->Write(site, *writer_))
      return Stop(output->FailedStatus(), {}, std::move(writer_->error()));
  return true;
}

void SiteRun::SweepStale() {
  // What is stale: the files the last run left that this one did not make,
  // as long as nobody changed them since.
  // The pages of the site, and the page an article that changed while the
  // run read it keeps until the next run reads it again.
  std::unordered_set<std::string_view> made;
  for (int i = 0; i < count_; ++i)
    if (State(i).standing == Outcome::kPage || !Entry(i).page.empty()) made.insert(Entry(i).page);
  for (const RecordedOutput& output : writer_->recorded()) made.insert(output.name);
  std::vector<RecordedOutput> kept;
  for (std::size_t p = 0; p < previous_.size(); ++p) {
    const std::string_view name = previous_.Name(p);
    const StaleRule rule = previous_.Rule(p);
    // A name the record holds twice is dealt with once.
    if (rule == StaleRule::kNever || !made.insert(name).second) continue;
    const std::string path = writer_->PathOf(name);
    const FileInfo info = fs_.Identify(path, false);
    if (info.kind != FileKind::kFile ||
        (rule != StaleRule::kBegun && StampOf(info) != previous_.Stamp(p)))
      continue;
    // Kept, and still the program's own: a redirect until a page takes its
    // name, a stale page until stale pages are no longer kept, and a feed
    // while the option is on (the home page URL is only wrong for now).
    // A page whose article is held back now (a draft) is never kept.
    const bool withdrawn = !withdrawn_.empty() && withdrawn_.contains(std::string(name));
    if (!withdrawn && (rule == StaleRule::kRedirect ||
                       (rule == StaleRule::kPage && settings_.keepStalePages) ||
                       (rule == StaleRule::kSiteFile && settings_.feedAndSitemap && !address_))) {
      kept.push_back({std::string(name), previous_.Stamp(p), rule});
    } else if (fs_.RemoveFile(path, nullptr)) {
      Note(count_, {rule == StaleRule::kSiteFile   ? NoteKind::kSiteFileRemoved
                    : rule == StaleRule::kListPage ? NoteKind::kListPageRemoved
                    : rule == StaleRule::kCopy   ? NoteKind::kCopyRemoved
                    : withdrawn                  ? NoteKind::kWithdrawnPageRemoved
                                                 : NoteKind::kStalePageRemoved,
                    path});
      writer_->CountRemoved();
    }
  }
  for (RecordedOutput& output : kept) writer_->Keep(std::move(output));
}

void SiteRun::KeepRecord() {
  if (record_path_.empty()) return;
  BuildRecord next;
  next.inputFolder = input_folder_;
  next.outputFolder = output_folder_;
  next.fingerprint = fingerprint_;
  next.siteFingerprint = site_fingerprint_;
  for (int i = 0; i < count_; ++i) Entry(i).outcome = State(i).standing;
  next.articles = std::move(entries_);
  next.outputs = std::move(writer_->recorded());
  FileError not_kept;
  if (!SaveBuildRecord(fs_, record_path_, next, &not_kept)) {
    Note(count_, {NoteKind::kRecordNotKept, record_path_, {}, {}, not_kept.reason});
    return;
  }
  fs_.RemoveFile(BegunPagesPath(record_path_), nullptr);
}

}  // namespace bm
