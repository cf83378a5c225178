/*
 * Supplies the steps a run takes around its pages, each returning plain data the run acts on.
 * Checks that stop a run early report through an outcome made by Stopped, so no counts are set.
 * Before pages are written, the output folder is listed once into a sealed set of name hashes, and
 * the build record is loaded on another thread while the run does other work. Each article is then
 * matched to its place in that record, and the recorded outputs are checked against the disk. A
 * fingerprint of the settings and the index template tells whether the site must be rebuilt.
 */
#include "generator/run_support.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <thread>
#include <unordered_map>

#include "generator/build_record.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {

namespace {

// The outcome of a run that stopped with `status` before it wrote anything.
RunOutcome Stopped(RunStatus status, std::string subject, FileError error) {
  // Every count stays at its default of zero, so a stopped outcome reports no pages.
  RunOutcome outcome;
  outcome.status = status;
  outcome.subject = std::move(subject);
  outcome.error = std::move(error);
  return outcome;
}

}  // namespace

bool IsSafeExtension(std::string_view extension) {
  // The view is given length 3 so that the NUL byte is among the characters searched; a plain
  // literal would end before it. An empty extension passes.
  return extension.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool ReadTemplate(const Workspace& workspace, TemplateKind kind, const std::string& name,
                  std::string* text, RunOutcome* failure) {
  FileError error;
  // On failure the template's name becomes the subject, and the status tells which kind of
  // template could not be read.
  if (ReadTextFile(workspace.fs(), TemplatePath(workspace, kind, name), text, &error)) return true;
  *failure = Stopped(kind == TemplateKind::kArticle ? RunStatus::kArticleTemplateUnreadable
                                                    : RunStatus::kIndexTemplateUnreadable,
                     name, std::move(error));
  return false;
}

int ThreadsFor(int asked, int articles) {
  // A positive request always wins, whatever the number of articles.
  if (asked > 0) return asked;
  if (articles < 64) return 1;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // Clamping also covers hardware_concurrency returning 0, which gives 1. For example, 100
  // articles on 8 cores give 4 threads.
  return std::clamp(cores, 1, 4);
}

ArticleTime DateOf(std::string_view file, const FileIdentity& identity) {
  constexpr std::int64_t kNs = 1'000'000'000;
  // Whole seconds, rounded down also before 1970.
  const std::int64_t seconds = identity.mtimeNs / kNs - (identity.mtimeNs % kNs < 0 ? 1 : 0);
  return ArticleDate(file, seconds);
}

ArticleTime DateOf(const RecordedArticle& a, const FileIdentity& identity) {
  // A date the article gave itself is used before the file's time.
  if (a.ownDate) return ArticleTime(std::chrono::seconds(a.dateSeconds));
  return DateOf(a.file, identity);
}

bool SameFolder(FileSystem& fs, const std::string& a, const std::string& b) {
  if (LexicallyNormal(a) == LexicallyNormal(b)) return true;
  const FileInfo x = fs.Stat(a), y = fs.Stat(b);
  // An inode of 0 is never taken as a match, and two folders on different devices can share an
  // inode number.
  return x.inode != 0 && x.inode == y.inode && x.device == y.device;
}

void NamesFound::Add(std::string_view name) {
  // Only hashes are kept, so MayHold can answer yes for a name never added if its hash collides,
  // but never no for one that was added.
  hashes_.push_back(std::hash<std::string_view>{}(name));
}

// MayHold relies on this sort, so Seal must come after the last Add and before the first lookup.
void NamesFound::Seal() { std::sort(hashes_.begin(), hashes_.end()); }

bool NamesFound::MayHold(std::string_view name) const {
  // Once any_ is set, every name may be present.
  return any_ ||
         std::binary_search(hashes_.begin(), hashes_.end(), std::hash<std::string_view>{}(name));
}

std::vector<int> PositionsInRecord(int count, const std::function<std::string_view(int)>& name_of,
                                   const std::vector<RecordedArticle>& recorded) {
  // An empty record gives an empty vector, not count entries of -1, so callers must check for that
  // case.
  if (recorded.empty()) return {};
  std::vector<int> positions(static_cast<std::size_t>(count), -1);
  // Names the walk did not find where it expected them, found by the map,
  // made only when one is needed; its views point into `recorded`.
  std::unordered_map<std::string_view, int> by_name;
  std::size_t next = 0;
  for (int i = 0; i < count; ++i) {
    const std::string_view name = name_of(i);
    // The fast path assumes the articles come in the record's order. For record [a, b, c] and
    // names [a, c, b]: a takes 0; c misses and the map gives 2; b then falls past the end and the
    // map gives 1.
    if (next < recorded.size() && recorded[next].file == name) {
      positions[static_cast<std::size_t>(i)] = static_cast<int>(next++);
      continue;
    }
    if (by_name.empty()) {
      by_name.reserve(recorded.size());
      for (std::size_t r = 0; r < recorded.size(); ++r)
        by_name.emplace(recorded[r].file, static_cast<int>(r));
    }
    if (const auto it = by_name.find(name); it != by_name.end()) {
      positions[static_cast<std::size_t>(i)] = it->second;
      next = static_cast<std::size_t>(it->second) + 1;  // the walk goes on from there
    }
  }
  return positions;
}

RecordReadAhead::RecordReadAhead(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)) {
  // With no path nothing is loaded, and Take returns nothing without touching *check.
  if (path_.empty()) return;
  // The identity is taken before the load starts, so a record replaced while it loads is detected
  // in Take.
  seen_ = fs_.Identify(path_);
  // The task uses this object, so it must stay in place until Take has run. check_ is written by
  // the task and read only after get.
  record_ = std::async(std::launch::async, [this] {
    return LoadBuildRecord(fs_, path_, RecordFields::kAllButSnippets, &check_);
  });
}

std::optional<BuildRecord> RecordReadAhead::Take(std::uint64_t* check) {
  if (path_.empty()) return std::nullopt;
  // get blocks until the load ends, and a future allows only one get, so Take may be called once.
  std::optional<BuildRecord> record = record_.get();
  const FileInfo now = fs_.Identify(path_);
  // A record written since is another file (it is renamed into place).
  if (now.kind != seen_.kind || now.inode != seen_.inode || now.size != seen_.size ||
      now.mtimeNs != seen_.mtimeNs)
    record = LoadBuildRecord(fs_, path_, RecordFields::kAllButSnippets, &check_);
  *check = check_;
  // No record while a regular file stands at the path means the file could not be used, which
  // differs from having no record at all.
  unusable_ = !record && now.kind == FileKind::kFile;
  return record;
}

std::vector<std::string> ListOutputFolder(FileSystem& fs, const std::string& folder,
                                          NamesFound* names) {
  std::vector<std::string> temporary;
  const bool listed = fs.ForEachEntry(
      folder,
      [&](const DirEntry& entry) {
        // Every entry is added, temporary files included, so a page name is known to be taken by
        // any file already there.
        names->Add(entry.name);
        if (IsTemporaryFileName(entry.name)) temporary.push_back(entry.name);
      },
      nullptr);
  // When the folder cannot be listed, every name is treated as possibly present.
  if (!listed) names->AddAll();
  names->Seal();
  return temporary;
}

std::vector<std::string> ClearTemporaryFiles(FileSystem& fs, const std::string& folder,
                                             const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  for (const std::string& name : names) {
    std::string path = JoinPath(folder, name);
    // A file that cannot be removed is left in place without a report; only paths actually removed
    // are returned.
    if (fs.RemoveFile(path, nullptr)) removed.push_back(std::move(path));
  }
  return removed;
}

bool OutputsStand(FileSystem& fs, const std::string& folder,
                  const std::vector<RecordedOutput>& outputs) {
  // An empty list of outputs counts as standing. One output that is missing, is not a regular
  // file, or has another stamp makes the whole result false.
  return std::all_of(outputs.begin(), outputs.end(), [&](const RecordedOutput& output) {
    const FileInfo info = fs.Identify(JoinPath(folder, output.name), false);
    return info.kind == FileKind::kFile && StampOf(info) == output.stamp;
  });
}

std::uint64_t SiteFingerprint(std::uint64_t page_fingerprint, std::string_view index_template,
                              const ProjectSettings& s) {
  // For page fingerprint 123, alphabetize 1, newestFirst only, and pageSize 10, the key is
  // "123:1n---:10". Changing any of these settings changes the fingerprint.
  const std::string key = std::to_string(page_fingerprint) + ":" +
                          std::to_string(s.alphabetize) + (s.newestFirst ? "n" : "-") +
                          (s.singleSpaced ? "s" : "-") + (s.feedAndSitemap ? "f" : "-") +
                          (s.keepStalePages ? "k" : "-") + ":" + std::to_string(s.pageSize);
  // The key's hash seeds the hash of the index template, so a change to either one changes the
  // result.
  return ContentHash(index_template, ContentHash(key));
}

std::string PageHead(const std::vector<std::string_view>& pieces) {
  constexpr std::string_view kEnd = "</title";
  std::string head;
  for (const std::string_view piece : pieces) {
    // Only what this piece added, and the end of the one before, can hold
    // the first "</title".
    const std::size_t from = head.size() < kEnd.size() ? 0 : head.size() - kEnd.size() + 1;
    head += piece;
    const auto end = std::search(head.begin() + static_cast<std::ptrdiff_t>(from), head.end(),
                                 kEnd.begin(), kEnd.end(), [](char a, char b) {
                                   // Only the page's bytes are lowered, against the lowercase
                                   // constant, so "</TITLE" matches too.
                                   return std::tolower(static_cast<unsigned char>(a)) == b;
                                 });
    // The head keeps the whole piece that held the match. With no match it holds every piece.
    if (end != head.end()) break;
  }
  return head;
}

// about[n] is the sort key of note n and must have at least as many entries as notes. The stable
// sort keeps notes with equal keys in the order they arose.
std::vector<RunNote> NotesInOrder(std::vector<RunNote> notes, const std::vector<int>& about) {
  std::vector<std::size_t> order(notes.size());
  for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return about[x] < about[y]; });
  std::vector<RunNote> sorted;
  sorted.reserve(order.size());
  for (std::size_t n : order) sorted.push_back(std::move(notes[n]));
  return sorted;
}

}  // namespace bm
