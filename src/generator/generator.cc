#include "generator/generator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ranges>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "generator/article.h"
#include "generator/article_date.h"
#include "generator/article_kinds.h"
#include "generator/build_record.h"
#include "generator/index_list.h"
#include "generator/ordered_work.h"
#include "generator/page_claims.h"
#include "generator/page_encoding.h"
#include "generator/page_naming.h"
#include "generator/run_support.h"
#include "generator/site_address.h"
#include "generator/site_files.h"
#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

// What the first pass learns of an article that is due.
struct ArticleHead {
  std::optional<NoteKind> skipped;
  std::string reason;  // kUnreadable: the system's reason
  FileIdentity identity;
  ArticleTitle title;
  bool windows1252 = false;  // a Markdown article that was not UTF-8
};

// What the second pass did with an article whose page is due: the page is
// made and written on the worker that read the article.
struct DuePage {
  std::optional<NoteKind> skipped;  // it changed since the first pass, or cannot be read now
  std::string reason;
  bool stopped = false;  // the run stopped before it: nothing read, nothing written
  FileIdentity identity;
  std::optional<std::string> snippet;
  bool written = false;  // false: the write failed, as *error says
  FileWrite done = FileWrite::kUnchanged;
  FileError error;
  FileStamp stamp;  // the page as written
};

// The first pass's work on one article: its title, read from the file at
// `path`, which is left open in *keep when given.
ArticleHead ReadHead(FileSystem& fs, const ArticleStyle& style, const RecordedArticle& a,
                     const std::string& path, std::unique_ptr<ReadableFile>* keep) {
  ArticleHead head;
  thread_local ArticleBytes read;  // its room kept from article to article
  head.skipped = ReadArticle(fs, path, &read, &head.reason, keep);
  head.identity = read.identity;
  if (head.skipped) return head;
  if (IsMarkdownFileName(a.file)) {
    head.skipped = MarkdownHead(style, read.bytes, &head.title, &head.windows1252);
  } else {
    const ArticleText text = SplitArticle(read.bytes);
    head.skipped = text.skipped;
    if (!head.skipped) head.title = TitleOf(style, text.title);
  }
  return head;
}

// Where the second pass writes a page, and when it must stop.
struct PageOutput {
  const std::string& folder;
  const NamesFound& existing;  // the folder's names when the run began
  const std::function<bool()>& stopping;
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
  page.skipped = ReadArticleAgain(fs, path, a.identity, &read, &page.reason, std::move(open));
  if (page.skipped) return page;
  page.identity = read.identity;
  const std::string date = DateText(DateOf(a.file, page.identity));
  MadePage made;
  if (IsMarkdownFileName(a.file)) {
    page.skipped = MarkdownPage(style, read.bytes, a.title, date, &made);
    if (page.skipped) return page;
  } else {
    const ArticleText text = SplitArticle(read.bytes);
    // Changed since the first pass read it: its name may be another.
    if (text.skipped ||
        (read.identity != a.identity && TitleOf(style, text.title).title != a.title)) {
      page.skipped = NoteKind::kChangedWhileRead;
      return page;
    }
    made = MakePage(style, text, date);
  }
  page.stopped = out.stopping();
  if (page.stopped) return page;
  const std::string_view piece = made.page;
  FileInfo written;
  page.written = ReplaceFile(fs, JoinPath(out.folder, a.page), std::span(&piece, 1),
                             ReplacePolicy::kSitePage, &page.done, &page.error,
                             out.existing.MayHold(a.page), &written);
  page.stamp = StampOf(written);
  page.snippet = std::move(made.snippet);
  return page;
}

}  // namespace

RunOutcome CreateArticlesAndIndex(const Workspace& workspace, const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate,
                                  const RunControl& control) {
  FileSystem& fs = workspace.fs();
  if (!articleTemplate) return Stopped(RunStatus::kNoArticleTemplate);
  if (!indexTemplate) return Stopped(RunStatus::kNoIndexTemplate);
  if (!PathExists(fs, settings.inputFolder)) return Stopped(RunStatus::kInputFolderMissing);
  if (!PathExists(fs, settings.outputFolder)) return Stopped(RunStatus::kOutputFolderMissing);
  const std::string& extension = settings.fileExtension;
  if (!IsSafeExtension(extension)) return Stopped(RunStatus::kBadExtension, extension);

  const std::string color = HtmlColorText(settings.backgroundColor);
  const std::string index_name = "index." + extension;

  // Both folders are found once, whatever the case of their names, so no
  // article and no page has to look for them again.
  const std::string input_folder = ResolvePath(fs, settings.inputFolder);
  const std::string output_folder = ResolvePath(fs, settings.outputFolder);

  // What the last run of these folders made: the pages it wrote, and, when
  // its fingerprint is this run's, what each unchanged article gave. Read
  // while the input folder is listed, without the snippets, most of a
  // record: only a run that makes the index page again needs them
  // (TakeRecordSnippets).
  const std::string record_path =
      workspace.record_folder().empty()
          ? std::string()
          : JoinPath(workspace.record_folder(), BuildRecordName(input_folder, output_folder));
  RecordReadAhead record_ahead(fs, record_path);

  FileError list_error;
  std::vector<std::string> not_files;
  ArticleListing listing = ListArticles(fs, input_folder, &list_error, &not_files);
  if (listing.empty() && !list_error.reason.empty())
    return Stopped(RunStatus::kInputFolderUnreadable, {}, std::move(list_error));
  if (listing.empty()) return Stopped(RunStatus::kNoArticles);

  // Pages written into the input folder could land on an article of the
  // run, however the two folders are spelled.
  std::unordered_set<std::string> article_names;
  if (SameFolder(fs, input_folder, output_folder)) {
    for (std::size_t i = 0; i < listing.size(); ++i)
      article_names.insert(std::string(listing.Name(i)));
    // The index page would take an article's place: nothing is written.
    if (article_names.contains(index_name))
      return Stopped(RunStatus::kIndexWouldReplaceArticle, JoinPath(input_folder, index_name));
  }

  // The output folder's names, so a page that is not there yet is written
  // without a look first. Listed while the record is still being read; a
  // page another run writes meanwhile is found when this one writes it.
  NamesFound existing;
  const std::vector<std::string> temporary = ListOutputFolder(fs, output_folder, &existing);

  // Both templates are read once, before anything is written.
  std::string article_template, index_template;
  RunOutcome failure;
  if (!ReadTemplate(workspace, TemplateKind::kArticle, *articleTemplate, &article_template,
                    &failure) ||
      !ReadTemplate(workspace, TemplateKind::kIndex, *indexTemplate, &index_template, &failure))
    return failure;

  // One run at a time writes into an output folder. A run that was killed
  // left its temporary files behind, which this one clears away.
  const std::unique_ptr<FolderLock> hold = fs.LockFolder(output_folder, nullptr);
  RunOutcome outcome;
  std::vector<int> note_order;  // the article each note is about; -1 before all
  const auto note = [&](int article, RunNote n) {
    outcome.notes.push_back(std::move(n));
    note_order.push_back(article);
  };
  for (std::string& path : ClearTemporaryFiles(fs, output_folder, temporary)) {
    note(-1, {NoteKind::kTemporaryRemoved, std::move(path)});
    ++outcome.filesChanged;
  }
  for (std::string& path : not_files) note(-1, {NoteKind::kNotAFile, std::move(path)});

  // The feed's address, where there is a feed.
  const std::string feed_url =
      settings.feedAndSitemap ? FeedUrl(settings.homePageUrl).value_or("") : std::string();
  const ArticleStyle style{article_template,
                           settings.homePageUrl,
                           color,
                           index_name,
                           feed_url,
                           SnippetCutLength(settings.snippetLength),
                           IsUtf8Template(article_template),
                           IsUtf8Template(index_template),
                           NamesFromTitle(settings.outputNaming)};
  const std::uint64_t fingerprint = WithMarkdownRenderer(StyleFingerprint(settings, style));

  const std::uint64_t site_fingerprint = SiteFingerprint(fingerprint, index_template, settings);
  // The pages the last run wrote that this one may leave stale: those of
  // articles gone, read again or named otherwise, or of a record not trusted.
  std::vector<std::pair<std::string, FileStamp>> old_pages;
  std::vector<RecordedArticle> recorded;  // when trusted
  // Set when the last run's index page, feed and record may still hold.
  std::optional<std::vector<RecordedOutput>> site_as_recorded;
  std::size_t recorded_count = 0;
  std::uint64_t record_check = 0;
  {
    std::optional<BuildRecord> record = record_ahead.Take(&record_check);
    if (record && record->inputFolder == input_folder && record->outputFolder == output_folder) {
      const bool trusted = record->fingerprint == fingerprint && !control.full;
      if (trusted && record->siteFingerprint == site_fingerprint)
        site_as_recorded = record->outputs;
      recorded_count = record->articles.size();
      for (RecordedArticle& a : record->articles)
        if (!trusted && a.outcome == RecordedArticle::Outcome::kPage)
          old_pages.emplace_back(std::move(a.page), a.pageStamp);
      if (trusted) recorded = std::move(record->articles);
      // Pages kept when they went stale, and index pages of other extensions.
      for (RecordedOutput& o : record->outputs) old_pages.emplace_back(std::move(o.name), o.stamp);
    }
  }

  // Which articles must be read: the new and the changed ones, and every
  // one when the record is of no use. Beside each article's entry: whether
  // this run read it, and whether this run makes and writes its page.
  const int count = static_cast<int>(listing.size());
  const std::string input_prefix = WithTrailingSlash(input_folder);
  const auto path_of = [&](const RecordedArticle& a) { return input_prefix + a.file; };
  const std::vector<int> in_record = PositionsInRecord(
      count, [&](int i) { return listing.Name(At(i)); },
      recorded);
  // The record's own entries, when they are the articles in the same order.
  const bool in_order =
      std::ssize(recorded) == count && std::ranges::equal(in_record, std::views::iota(0, count));
  if (!in_order) {
    std::vector<char> matched(recorded.size());
    for (const int r : in_record)
      if (r >= 0) matched[At(r)] = 1;
    for (std::size_t r = 0; r < recorded.size(); ++r)
      if (!matched[r] && recorded[r].outcome == RecordedArticle::Outcome::kPage)
        old_pages.emplace_back(std::move(recorded[r].page), recorded[r].pageStamp);
  }
  std::vector<RecordedArticle> articles =
      in_order ? std::move(recorded) : std::vector<RecordedArticle>(At(count));
  std::vector<char> is_read(At(count)), is_due(At(count));
  if (!in_order)
    for (int i = 0; i < count; ++i) articles[At(i)].file = listing.Name(At(i));
  // The files the record knows are looked at on every thread.
  std::vector<FileIdentity> seen(in_record.size());
  const std::unique_ptr<FolderLooks> input_looks = fs.LookIn(input_folder);
  ParallelFor(static_cast<int>(seen.size()), ThreadsFor(control.threads, count), [&](int i) {
    if (in_record[At(i)] < 0) return;
    const FileInfo info = input_looks->Identify(articles[At(i)].file);
    seen[At(i)] = {info.size, info.mtimeNs, info.inode};
  });
  std::vector<int> to_read;
  for (int i = 0; i < count; ++i) {
    RecordedArticle& a = articles[At(i)];
    const int r = in_record.empty() ? -1 : in_record[At(i)];
    RecordedArticle* entry = r < 0 ? nullptr : in_order ? &a : &recorded[At(r)];
    if (entry && seen[At(i)] == entry->identity) {
      if (entry != &a) a = std::move(*entry);
      continue;
    }
    if (entry && entry->outcome == RecordedArticle::Outcome::kPage)
      old_pages.emplace_back(std::move(entry->page), entry->pageStamp);
    if (in_order) {
      std::string file = std::move(a.file);
      a = {};
      a.file = std::move(file);
    }
    is_read[At(i)] = true;
    to_read.push_back(i);
  }
  listing = {};
  std::vector<RecordedArticle>().swap(recorded);
  // A run that makes the index page again takes the snippets of the pages
  // that stand from the record, left on the disk until then. When that is
  // sure by now (an article is new, changed or gone, or the index page is
  // made otherwise), they are read meanwhile.
  std::future<RecordSnippets> snippets_ahead;
  if (style.cut_length > 0 && !in_record.empty() &&
      (!site_as_recorded || !to_read.empty() || At(count) != recorded_count))
    snippets_ahead = std::async(std::launch::async, [&] {
      return LoadRecordSnippets(fs, record_path, record_check);
    });

  RunObserver* observer = control.observer;
  if (observer) observer->RunStarted(count);
  const int threads = ThreadsFor(control.threads, static_cast<int>(to_read.size()));

  // The first pass learns each article's title and keeps none of its
  // bytes: the names decide which article wins a page before any page is
  // written, and the second pass reads the winners again, which costs less
  // than room for every article. It keeps the files open instead, as many
  // as the system lets it: going back to a file's start costs less than
  // opening it again. The run's own thread only takes what the first pass
  // learns, so every thread of the run reads.
  std::unordered_map<int, std::string> reasons;  // why an article could not be read
  std::vector<std::unique_ptr<ReadableFile>> open_files(At(count));
  {
    std::atomic<std::ptrdiff_t> room = static_cast<std::ptrdiff_t>(fs.FilesToKeepOpen());
    OrderedWork<ArticleHead> heads(
        static_cast<int>(to_read.size()), threads > 1 ? threads : 0, 16, 64 * threads, [&](int r) {
          const int i = to_read[At(r)];
          const RecordedArticle& a = articles[At(i)];
          return ReadHead(fs, style, a, path_of(a),
                          room.fetch_sub(1) > 0 ? &open_files[At(i)] : nullptr);
        });
    for (std::size_t r = 0; r < to_read.size(); ++r) {
      if (control.cancel && control.cancel->load()) return Stopped(RunStatus::kCancelled);
      ArticleHead head = heads.Take(static_cast<int>(r));
      RecordedArticle& a = articles[At(to_read[r])];
      a.identity = head.identity;
      if (head.skipped) {
        a.outcome = RecordedArticle::Outcome::kSkipped;
        a.skipKind = static_cast<std::uint8_t>(*head.skipped);
        if (!head.reason.empty()) reasons[to_read[r]] = std::move(head.reason);
        continue;
      }
      a.outcome = RecordedArticle::Outcome::kPage;
      a.title = std::move(head.title.title);
      a.nameTitle = std::move(head.title.nameTitle);
      if (a.nameTitle == a.title) a.nameTitle.clear();
      a.windows1252 = head.windows1252;
    }
  }
  if (!to_read.empty()) site_as_recorded.reset();
  std::vector<int>().swap(to_read);

  // Names, in the order of the list: the last article to give a name wins
  // its page; the ones before it give none.
  std::vector<int> standing;  // pages that may stand as the last run left them
  {
    PageClaims claims;
    int named = 0;
    // Names are made in rooms kept from article to article: a page that
    // keeps the name the record has keeps its string too.
    std::string raw_name, name;
    for (int i = 0; i < count; ++i) {
      RecordedArticle& now = articles[At(i)];
      if (now.outcome == RecordedArticle::Outcome::kSkipped) {
        note(i, {static_cast<NoteKind>(now.skipKind), path_of(now), {}, {}, std::move(reasons[i])});
        continue;
      }
      if (now.windows1252 && IsMarkdownFileName(now.file))
        note(i, {NoteKind::kMarkdownNotUtf8, path_of(now)});
      std::string recorded_page = now.outcome == RecordedArticle::Outcome::kPage && !is_read[At(i)]
                                      ? std::move(now.page)
                                      : std::string();
      PageFileNameInto(now.nameTitle.empty() ? now.title : now.nameTitle, settings.outputNaming,
                       extension, named + 1, &raw_name);
      CleanFileNameInto(raw_name, &name);
      const bool recorded_name = !recorded_page.empty() && name == recorded_page;
      if (recorded_name)
        now.page = std::move(recorded_page);
      else
        now.page = name;
      now.outcome = RecordedArticle::Outcome::kLost;
      if (article_names.contains(now.page)) {
        note(i, {NoteKind::kArticleName, path_of(now), now.page});
      } else {
        ++named;
        if (const int before = claims.Claim(now.page, i); before >= 0) {
          RecordedArticle& earlier = articles[At(before)];
          earlier.outcome = RecordedArticle::Outcome::kLost;
          is_due[At(before)] = false;
          note(i, {NoteKind::kSameName, path_of(now), now.page, path_of(earlier)});
        }
        if (now.page == index_name) {
          note(i, {NoteKind::kIndexName, path_of(now), now.page});
        } else {
          now.outcome = RecordedArticle::Outcome::kPage;
          // A page stands when it is where the last run put it, as it left it.
          is_due[At(i)] = is_read[At(i)] || !recorded_name;
          if (!is_due[At(i)]) standing.push_back(i);
        }
      }
      // Its page of the last run, where it now gives none or another.
      if (recorded_name && now.outcome != RecordedArticle::Outcome::kPage)
        old_pages.emplace_back(now.page, now.pageStamp);
      else if (!recorded_name && !recorded_page.empty())
        old_pages.emplace_back(std::move(recorded_page), now.pageStamp);
    }
  }
  article_names = {};
  for (int i = 0; i < count; ++i)
    if (!is_due[At(i)]) open_files[At(i)].reset();  // no page of its own
  const std::unique_ptr<FolderLooks> output_looks = fs.LookIn(output_folder);
  ParallelFor(static_cast<int>(standing.size()), ThreadsFor(control.threads, count), [&](int s) {
    const int i = standing[At(s)];
    const RecordedArticle& a = articles[At(i)];
    if (a.outcome != RecordedArticle::Outcome::kPage) return;  // lost to a later one
    const FileInfo page = output_looks->Identify(a.page, false);
    is_due[At(i)] = page.kind != FileKind::kFile || StampOf(page) != a.pageStamp;
  });

  if (settings.feedAndSitemap && feed_url.empty())
    note(count, RunNote{NoteKind::kNoFeedAddress, JoinPath(output_folder, kFeedFileName), {}, {},
                        settings.homePageUrl});

  // Nothing changed since the last run: no article, no page and no file it
  // wrote, so its index page, feed and record still hold.
  if (site_as_recorded && std::ranges::none_of(is_due, [](char d) { return d != 0; }) &&
      outcome.filesChanged == 0 && At(count) == recorded_count &&
      OutputsStand(fs, output_folder, *site_as_recorded)) {
    for (const RecordedArticle& a : articles)
      if (a.outcome == RecordedArticle::Outcome::kPage) ++outcome.pagesWritten;
    if (observer) observer->ArticleDone(count, count);
    outcome.notes = NotesInOrder(std::move(outcome.notes), note_order);
    return outcome;
  }
  // The pages that stand keep their snippets from the record; should it be
  // another record by now, they are made again. Without snippets the record
  // holds none to take.
  const auto load_snippets = [&] {
    return snippets_ahead.valid() ? snippets_ahead.get()
                                  : LoadRecordSnippets(fs, record_path, record_check);
  };
  if (style.cut_length > 0) TakeRecordSnippets(load_snippets, in_record, &articles, &is_due);

  // The second pass makes and writes the pages that are due, in the order
  // of the list, and lists every page in the index.
  std::vector<int> due;
  for (int i = 0; i < count; ++i)
    if (is_due[At(i)]) due.push_back(i);

  IndexList index(settings.singleSpaced);
  std::vector<int> listed;  // the articles that have a page, in the order written
  FileError error;
  const auto stop = [&](RunStatus status, FileError failure) {
    RunOutcome stopped = Stopped(status, {}, std::move(failure), outcome.pagesWritten);
    stopped.notes = std::move(outcome.notes);
    return stopped;
  };
  {
    // The workers make and write the pages; this thread takes them in the
    // order of the list, so notes, progress and a failure come in it.
    const int page_threads = ThreadsFor(control.threads, static_cast<int>(due.size()));
    std::atomic<bool> halted = false;  // the run stops: no more pages
    const std::function<bool()> stopping = [&] {
      return halted.load() || (control.cancel && control.cancel->load());
    };
    const PageOutput out{output_folder, existing, stopping};
    OrderedWork<DuePage> pages(
        static_cast<int>(due.size()), page_threads > 1 ? page_threads : 0, 16, 64 * threads,
        [&](int d) {
          const int i = due[At(d)];
          const RecordedArticle& a = articles[At(i)];
          return MakeAndWritePage(fs, style, a, path_of(a), std::move(open_files[At(i)]), out);
        });
    int next_due = 0;
    // Pages the workers wrote ahead of the one the run stops at count too.
    const auto stop_pages = [&](RunStatus status, FileError failure) {
      halted = true;
      for (; next_due < std::ssize(due); ++next_due) {
        if (!pages.Take(next_due).written) continue;
        ++outcome.pagesWritten;
        if (observer) observer->ArticleDone(due[At(next_due)] + 1, count);
      }
      return stop(status, std::move(failure));
    };
    for (int i = 0; i < count; ++i) {
      if (control.cancel && control.cancel->load()) return stop_pages(RunStatus::kCancelled, {});
      RecordedArticle& now = articles[At(i)];
      if (is_due[At(i)]) {
        DuePage page = pages.Take(next_due++);
        if (page.stopped) return stop_pages(RunStatus::kCancelled, {});
        if (page.skipped) {
          // Recorded as never seen, so the next run reads it again.
          std::string file = std::move(now.file);
          now = RecordedArticle();
          now.file = std::move(file);
          now.outcome = RecordedArticle::Outcome::kSkipped;
          now.skipKind = static_cast<std::uint8_t>(NoteKind::kUnreadable);
          note(i, {*page.skipped, path_of(now), {}, {}, std::move(page.reason)});
          if (observer) observer->ArticleDone(i + 1, count);
          continue;
        }
        if (!page.written) return stop_pages(RunStatus::kPageWriteFailed, std::move(page.error));
        now.identity = page.identity;
        if (page.done != FileWrite::kUnchanged) ++outcome.filesChanged;
        if (page.done == FileWrite::kReplacedLink)
          note(i, {NoteKind::kLinkReplaced, path_of(now), now.page});
        now.pageStamp = page.stamp;
        now.snippet = std::move(page.snippet);
      }
      if (now.outcome == RecordedArticle::Outcome::kPage) {
        now.dateSeconds = DateOf(now.file, now.identity).time_since_epoch().count();
        listed.push_back(i);
        ++outcome.pagesWritten;
      }
      if (observer) observer->ArticleDone(i + 1, count);
    }
  }
  // The index lists the pages in the order they were written, or newest
  // first (on the same date, by file name).
  std::vector<int> index_order = listed;
  if (settings.newestFirst) {
    std::stable_sort(index_order.begin(), index_order.end(), [&](int x, int y) {
      const RecordedArticle& a = articles[At(x)];
      const RecordedArticle& b = articles[At(y)];
      return NewerFirst(ArticleTime(std::chrono::seconds(a.dateSeconds)), a.file,
                        ArticleTime(std::chrono::seconds(b.dateSeconds)), b.file);
    });
  }
  for (const int i : index_order) {
    const RecordedArticle& now = articles[At(i)];
    index.AddViews(now.page, now.title, now.snippet);
  }
  std::vector<int>().swap(index_order);
  existing.Clear();

  std::unordered_set<std::string_view> pages_now = {index_name};
  for (const int i : listed) pages_now.insert(articles[At(i)].page);
  const std::string index_path = JoinPath(output_folder, index_name);
  BuildRecord next;
  next.inputFolder = input_folder;
  next.outputFolder = output_folder;
  next.fingerprint = fingerprint;
  next.siteFingerprint = site_fingerprint;
  std::string index_head;  // all the feed needs of the index page
  {
    const IndexPage page(index_template, index, settings.alphabetize != 0, settings.homePageUrl,
                         color, feed_url);
    FileWrite done;
    FileInfo written;
    if (!ReplaceFile(fs, index_path, page.pieces(), ReplacePolicy::kSitePage, &done, &error, true,
                     &written))
      return stop(RunStatus::kIndexWriteFailed, std::move(error));
    if (done != FileWrite::kUnchanged) ++outcome.filesChanged;
    if (done == FileWrite::kReplacedLink) note(count, {NoteKind::kIndexLinkReplaced, index_path});
    next.outputs.push_back({index_name, StampOf(written)});

    if (settings.feedAndSitemap && !feed_url.empty()) index_head = PageHead(page.pieces());
  }
  index.Clear();
  if (settings.feedAndSitemap && !feed_url.empty()) {
    std::vector<SitePage> site(listed.size());
    for (std::size_t n = 0; n < listed.size(); ++n) {
      const RecordedArticle& a = articles[At(listed[n])];
      site[n] = {path_of(a), a.file, a.page, a.title,
                 ArticleTime(std::chrono::seconds(a.dateSeconds))};
    }
    for (SiteFile& file : FeedAndSitemap(fs, style, settings.homePageUrl, index_head, site)) {
      const std::string path = JoinPath(output_folder, file.name);
      if (pages_now.contains(file.name)) {
        note(count, {NoteKind::kSiteFileNameTaken, path});
        continue;
      }
      const std::string_view piece = file.bytes;
      FileWrite done;
      FileInfo written;
      if (!ReplaceFile(fs, path, std::span(&piece, 1), ReplacePolicy::kSitePage, &done, &error,
                       true, &written))
        return stop(RunStatus::kPageWriteFailed, std::move(error));
      if (done != FileWrite::kUnchanged) ++outcome.filesChanged;
      next.outputs.push_back({std::move(file.name), StampOf(written)});
    }
  }

  // Pages the last run wrote for articles that are gone (or now give
  // another name) go too, unless someone changed them since; so do a feed
  // and sitemap the site no longer has.
  for (const RecordedOutput& output : next.outputs) pages_now.insert(output.name);
  for (auto& [name, stamp] : old_pages) {
    if (pages_now.contains(name) || name.starts_with("index.")) continue;
    const std::string path = JoinPath(output_folder, name);
    const FileInfo info = fs.Identify(path, false);
    if (info.kind != FileKind::kFile || StampOf(info) != stamp) continue;
    const bool site_file = IsSiteFileName(name);
    if (settings.keepStalePages && !site_file) {
      // Still the program's own: removed once stale pages are no longer kept.
      next.outputs.push_back({std::move(name), stamp});
    } else if (fs.RemoveFile(path, nullptr)) {
      note(count, {site_file ? NoteKind::kSiteFileRemoved : NoteKind::kStalePageRemoved, path});
      ++outcome.filesChanged;
    }
  }

  if (!record_path.empty()) {
    next.articles = std::move(articles);
    FileError not_kept;
    if (!SaveBuildRecord(fs, record_path, next, &not_kept))
      note(count, {NoteKind::kRecordNotKept, record_path, {}, {}, not_kept.reason});
  }

  // Notes in the order of the articles they are about.
  outcome.notes = NotesInOrder(std::move(outcome.notes), note_order);
  return outcome;
}

}  // namespace bm
