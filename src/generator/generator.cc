#include "generator/generator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "generator/index_list.h"
#include "generator/ordered_work.h"
#include "generator/page_claims.h"
#include "generator/page_encoding.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"
#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kArticlePattern = "*.txt";

RunOutcome Stopped(RunStatus status, std::string subject = {}, FileError error = {},
                   int pages = 0) {
  RunOutcome outcome;
  outcome.status = status;
  outcome.subject = std::move(subject);
  outcome.error = std::move(error);
  outcome.pagesWritten = pages;
  return outcome;
}

// An extension that would put the index page outside the output folder,
// or end its name early on the way to the system.
bool IsSafeExtension(std::string_view extension) {
  return extension.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Reads a selected template; false (with the outcome to return) when it
// cannot be read. An empty template is a template like any other.
bool ReadTemplate(const Workspace& workspace, TemplateKind kind, const std::string& name,
                  std::string* text, RunOutcome* failure) {
  FileError error;
  if (ReadTextFile(workspace.fs(), TemplatePath(workspace, kind, name), text, &error)) return true;
  *failure = Stopped(kind == TemplateKind::kArticle ? RunStatus::kArticleTemplateUnreadable
                                                    : RunStatus::kIndexTemplateUnreadable,
                     name, std::move(error));
  return false;
}

// An article made ready for its page: all that does not depend on the
// pages written before it.
struct MadePage {
  std::optional<NoteKind> skipped;  // why it was passed over
  std::string reason;               // the system's reason it could not be read
  std::string title;                // in the index page's encoding
  std::optional<std::string> ascii_title;  // for naming, when the title is not ASCII
  std::string page;  // the filled template and CR LF
  std::optional<std::string> snippet;
};

struct PageMaker {
  FileSystem& fs;
  const std::string& article_template;
  const std::string& url;
  const std::string& color;
  const std::string& index_name;
  int cut_length;
  bool utf8_article_page;
  bool utf8_index_page;
  bool names_from_title;

  MadePage Make(const std::string& path) const {
    MadePage made;
    std::string text;
    FileError error;
    // An article that cannot be read counts as empty and is skipped.
    if (!ReadTextFile(fs, path, &text, &error)) {
      made.skipped = NoteKind::kUnreadable;
      made.reason = std::move(error.reason);
      return made;
    }
    if (LooksBinary(text)) {
      made.skipped = NoteKind::kNotText;
      return made;
    }
    std::string_view article = text;
    // A byte-order mark is no part of the title.
    if (article.starts_with(kUtf8Bom)) article.remove_prefix(kUtf8Bom.size());
    const std::size_t title_end = article.find(kCrLf);
    if (title_end == std::string::npos) {
      made.skipped = NoteKind::kOneLine;
      return made;
    }
    const std::string_view raw_title = article.substr(0, title_end);
    const std::string_view raw_body = article.substr(title_end + kCrLf.size());
    // The page in its template's encoding, the index entry in the index's.
    std::string converted_title, converted_body;
    const std::string_view title = ForPage(utf8_article_page, raw_title, &converted_title);
    const std::string body =
        ReplaceAll(ForPage(utf8_article_page, raw_body, &converted_body), kCrLf, "<br>\r\n");
    const std::string keyword = LowerText(title);
    const auto pairs =
        Paired(kArticlePagePlaceholders, {title, body, keyword, url, color, index_name});
    made.page = FillPlaceholders(article_template, pairs);
    made.page += kCrLf;
    std::string index_title;
    made.title = ForPage(utf8_index_page, raw_title, &index_title);
    // Transliterating is the slow part of naming, so it is done here, ahead.
    if (names_from_title && !IsAscii(raw_title)) made.ascii_title = AsciiTitle(raw_title);
    if (cut_length > 0) {
      made.snippet = MakeSnippet(
          utf8_index_page == utf8_article_page
              ? body
              : ReplaceAll(ForPage(utf8_index_page, raw_body, &converted_body), kCrLf, "<br>\r\n"),
          cut_length);
    }
    return made;
  }
};

// The threads a run of `articles` works on: one for a handful of articles,
// otherwise as asked or as the machine has cores (a few at most: the work
// is mostly the file system's).
int ThreadsFor(int asked, int articles) {
  if (asked > 0) return asked;
  if (articles < 64) return 1;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, 4);
}

// Stands for every name when a folder cannot be listed.
constexpr std::uint64_t kAnyName = ~std::uint64_t{0};

std::uint64_t NameHash(std::string_view name) {
  const std::uint64_t hash = std::hash<std::string_view>{}(name);
  return hash == kAnyName ? 0 : hash;
}

// Hashes of the names in `folder`, sorted.
std::vector<std::uint64_t> NameHashes(FileSystem& fs, const std::string& folder) {
  std::vector<DirEntry> entries;
  if (!fs.ListDir(folder, &entries, nullptr)) return {kAnyName};
  std::vector<std::uint64_t> hashes;
  hashes.reserve(entries.size());
  for (const DirEntry& entry : entries) hashes.push_back(NameHash(entry.name));
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

bool MayExist(const std::vector<std::uint64_t>& hashes, std::string_view name) {
  if (!hashes.empty() && hashes.back() == kAnyName) return true;
  return std::binary_search(hashes.begin(), hashes.end(), NameHash(name));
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

  IndexList index(settings.singleSpaced);
  const std::string color = HtmlColorText(settings.backgroundColor);
  const std::string index_name = "index." + extension;

  // Both folders are found once, whatever the case of their names, so no
  // article and no page has to look for them again.
  const std::string input_folder = ResolvePath(fs, settings.inputFolder);
  const std::string output_folder = ResolvePath(fs, settings.outputFolder);

  FileError list_error;
  std::vector<std::string> not_files;
  std::vector<std::string> articles =
      FindFiles(fs, input_folder, kArticlePattern, &list_error, &not_files);
  if (articles.empty() && !list_error.reason.empty())
    return Stopped(RunStatus::kInputFolderUnreadable, {}, std::move(list_error));
  if (articles.empty()) return Stopped(RunStatus::kNoArticles);

  // Both templates are read once, before anything is written.
  std::string article_template, index_template;
  RunOutcome failure;
  if (!ReadTemplate(workspace, TemplateKind::kArticle, *articleTemplate, &article_template,
                    &failure) ||
      !ReadTemplate(workspace, TemplateKind::kIndex, *indexTemplate, &index_template, &failure))
    return failure;

  // Pages written into the input folder could land on an article of the run.
  std::unordered_set<std::string_view> article_names;
  if (LexicallyNormal(input_folder) == LexicallyNormal(output_folder)) {
    for (const std::string& path : articles)
      article_names.insert(std::string_view(path).substr(path.rfind('/') + 1));
  }

  // What the output folder holds, so a page that is not there yet is
  // written without a look first (a false match only costs that look).
  std::vector<std::uint64_t> existing = NameHashes(fs, output_folder);

  std::vector<RunNote> notes;
  for (std::string& path : not_files) notes.push_back({NoteKind::kNotAFile, std::move(path)});

  const int count = static_cast<int>(articles.size());
  RunObserver* observer = control.observer;
  if (observer) observer->RunStarted(count);

  int pages = 0;
  FileError error;
  const auto stop = [&](RunStatus status, FileError failure) {
    RunOutcome stopped = Stopped(status, {}, std::move(failure), pages);
    stopped.notes = std::move(notes);
    return stopped;
  };
  {
    // Reading and filling do not depend on the pages before, so they run
    // ahead on other threads; naming, checking and writing stay on this one,
    // in the order of the list, so the output is that of one thread.
    const PageMaker maker{fs,
                          article_template,
                          settings.homePageUrl,
                          color,
                          index_name,
                          SnippetCutLength(settings.snippetLength),
                          IsUtf8Template(article_template),
                          IsUtf8Template(index_template),
                          NamesFromTitle(settings.outputNaming)};
    const int threads = ThreadsFor(control.threads, count);
    OrderedWork<MadePage> work(count, threads - 1, 16, 64 * threads,
                               [&](int i) { return maker.Make(articles[static_cast<std::size_t>(i)]); });

    PageClaims claims;
    IndexEntry entry;
    for (int i = 0; i < count; ++i) {
      if (control.cancel && control.cancel->load()) return stop(RunStatus::kCancelled, {});
      const std::string& path = articles[static_cast<std::size_t>(i)];
      MadePage made = work.Take(i);
      if (made.skipped) {
        notes.push_back({*made.skipped, path, {}, {}, std::move(made.reason)});
      } else if (std::string name = CleanFileName(
                     PageFileName(made.ascii_title ? *made.ascii_title : made.title,
                                  settings.outputNaming, extension, pages + 1));
                 name.empty() || name == "." || name == "..") {
        notes.push_back({NoteKind::kUnusableName, path, std::move(name)});
      } else if (article_names.contains(name)) {
        notes.push_back({NoteKind::kArticleName, path, std::move(name)});
      } else {
        if (const int before = claims.Claim(name, i); before >= 0)
          notes.push_back(
              {NoteKind::kSameName, path, name, articles[static_cast<std::size_t>(before)]});
        if (name == index_name) notes.push_back({NoteKind::kIndexName, path, name});
        const std::string page_path = JoinPath(output_folder, name);
        const std::string_view piece = made.page;
        FileWrite done;
        if (!ReplaceFile(fs, page_path, std::span(&piece, 1), ReplacePolicy::kSitePage, &done, &error,
                         MayExist(existing, name)))
          return stop(RunStatus::kPageWriteFailed, std::move(error));
        if (done == FileWrite::kReplacedLink)
          notes.push_back({NoteKind::kLinkReplaced, path, name});

        entry.pageName = name;
        entry.title = std::move(made.title);
        entry.snippetItem = std::move(made.snippet);
        index.Add(entry);
        ++pages;
      }
      if (observer) observer->ArticleDone(i + 1, count);
    }
  }
  // Only the index is needed from here on: what the loop kept goes first.
  article_names = {};
  std::vector<std::string>().swap(articles);
  std::vector<std::uint64_t>().swap(existing);

  const std::string index_path = JoinPath(output_folder, index_name);
  {
    const IndexPage page(index_template, index, settings.alphabetize != 0, settings.homePageUrl,
                         color);
    FileWrite done;
    if (!ReplaceFile(fs, index_path, page.pieces(), ReplacePolicy::kSitePage, &done, &error))
      return stop(RunStatus::kIndexWriteFailed, std::move(error));
    if (done == FileWrite::kReplacedLink)
      notes.push_back({NoteKind::kIndexLinkReplaced, index_path});
  }
  RunOutcome outcome;
  outcome.pagesWritten = pages;
  outcome.notes = std::move(notes);
  return outcome;
}

}  // namespace bm
