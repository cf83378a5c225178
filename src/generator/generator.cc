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
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "library/template_library.h"
#include "workspace/file_helpers.h"
#include "workspace/output_file.h"
#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kArticlePattern = "*.txt";
constexpr const char* kOneLine = "holds one line only, so it is no article";
constexpr const char* kNotAFile = "is not a regular file";

std::string PagesBefore(int pages) {
  return std::to_string(pages) + (pages == 1 ? " article page was" : " article pages were") +
         " written before it.";
}

std::string WriteFailed(std::string_view what, const RunOutcome& outcome) {
  return std::string(what) + " \"" + outcome.subject + "\" could not be written (" +
         outcome.reason + "), process cancelled! " + PagesBefore(outcome.pagesWritten);
}

std::string TemplateUnreadable(std::string_view what, const RunOutcome& outcome) {
  return "The selected " + std::string(what) + " template \"" + outcome.subject +
         "\" could not be read (" + outcome.reason + "), process cancelled!";
}

RunOutcome Stopped(RunStatus status, std::string subject = {}, std::string reason = {},
                   int pages = 0) {
  RunOutcome outcome;
  outcome.status = status;
  outcome.subject = std::move(subject);
  outcome.reason = std::move(reason);
  outcome.pagesWritten = pages;
  return outcome;
}

// The note for a page written where a symbolic link stood.
std::string LinkReplaced(std::string_view name) {
  return "gives the page name \"" + std::string(name) +
         "\", where a symbolic link stood; the link was replaced, the file it points at is "
         "untouched";
}

// An extension that would put the index page outside the output folder,
// or end its name early on the way to the system.
bool IsSafeExtension(std::string_view extension) {
  return extension.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The message for an extension that is not safe, naming the character found.
std::string UnsafeExtensionMessage(const std::string& extension) {
  if (extension.find('\0') == std::string::npos)
    return "The file extension \"" + extension +
           "\" holds a character that a file name cannot hold (\"/\" or \"\\\"), "
           "please choose another extension to continue!";
  // A NUL is shown as "\0": the text itself would end there in a message.
  return "The file extension \"" + ReplaceAll(extension, std::string_view("\0", 1), "\\0") +
         "\" holds a character that a file name cannot hold (a NUL character, shown as \\0), "
         "please choose another extension to continue!";
}

// Reads a selected template; false (with the outcome to return) when it
// cannot be read. An empty template is a template like any other.
bool ReadTemplate(const Workspace& workspace, TemplateKind kind, const std::string& name,
                  std::string* text, RunOutcome* failure) {
  std::string err;
  if (ReadTextFile(workspace.fs(), TemplatePath(workspace, kind, name), text, &err)) return true;
  *failure = Stopped(kind == TemplateKind::kArticle ? RunStatus::kArticleTemplateUnreadable
                                                    : RunStatus::kIndexTemplateUnreadable,
                     name, err);
  return false;
}

// An article made ready for its page: all that does not depend on the
// pages written before it.
struct MadePage {
  bool skipped = false;
  std::string reason;  // why it was skipped
  std::string title;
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

  MadePage Make(const std::string& path) const {
    MadePage made;
    std::string text, err;
    // An article that cannot be read counts as empty and is skipped.
    if (!ReadTextFile(fs, path, &text, &err)) {
      made.skipped = true;
      made.reason = "could not be read (" + err + ")";
      return made;
    }
    std::string_view article = text;
    // A byte-order mark is no part of the title.
    if (article.starts_with(kUtf8Bom)) article.remove_prefix(kUtf8Bom.size());
    const std::size_t title_end = article.find(kCrLf);
    if (title_end == std::string::npos) {
      made.skipped = true;
      made.reason = kOneLine;
      return made;
    }
    const std::string_view title = article.substr(0, title_end);
    const std::string body =
        ReplaceAll(article.substr(title_end + kCrLf.size()), kCrLf, "<br>\r\n");
    const std::string keyword = LowerText(title);
    const auto pairs =
        Paired(kArticlePagePlaceholders, {title, body, keyword, url, color, index_name});
    made.page = FillPlaceholders(article_template, pairs);
    made.page += kCrLf;
    made.title = std::string(title);
    if (cut_length > 0) made.snippet = MakeSnippet(body, cut_length);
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

// `path` without "." names or repeated "/", each ".." taking away the name
// before it, ending in one "/": two spellings of one folder compare equal.
std::string LexicallyNormal(std::string_view path) {
  std::vector<std::string_view> names;
  const bool absolute = path.starts_with('/');
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name == ".." && !names.empty() && names.back() != "..")
      names.pop_back();
    else if (!name.empty() && name != ".")
      names.push_back(name);
    start = end + 1;
  }
  std::string normal = absolute ? "/" : "";
  for (std::string_view name : names) normal.append(name).append("/");
  return normal;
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
  std::string ignored;
  if (!fs.ListDir(folder, &entries, &ignored)) return {kAnyName};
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

  std::string list_error;
  std::vector<std::string> not_files;
  std::vector<std::string> articles =
      FindFiles(fs, input_folder, false, kArticlePattern, &list_error, &not_files);
  if (articles.empty() && !list_error.empty())
    return Stopped(RunStatus::kInputFolderUnreadable, input_folder, list_error);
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
  for (std::string& path : not_files) notes.push_back({std::move(path), kNotAFile});

  const int count = static_cast<int>(articles.size());
  RunObserver* observer = control.observer;
  if (observer) observer->RunStarted(count);

  int pages = 0;
  std::string err;
  const auto stop = [&](RunStatus status, std::string subject, std::string reason) {
    RunOutcome stopped = Stopped(status, std::move(subject), std::move(reason), pages);
    stopped.notes = std::move(notes);
    return stopped;
  };
  {
    // Reading and filling do not depend on the pages before, so they run
    // ahead on other threads; naming, checking and writing stay on this one,
    // in the order of the list, so the output is that of one thread.
    const PageMaker maker{fs, article_template, settings.homePageUrl, color, index_name,
                          SnippetCutLength(settings.snippetLength)};
    const int threads = ThreadsFor(control.threads, count);
    OrderedWork<MadePage> work(count, threads - 1, 16, 64 * threads,
                               [&](int i) { return maker.Make(articles[static_cast<std::size_t>(i)]); });

    PageClaims claims;
    IndexEntry entry;
    for (int i = 0; i < count; ++i) {
      if (control.cancel && control.cancel->load()) return stop(RunStatus::kCancelled, {}, {});
      const std::string& path = articles[static_cast<std::size_t>(i)];
      MadePage made = work.Take(i);
      if (made.skipped) {
        notes.push_back({path, std::move(made.reason)});
      } else if (const std::string name = CleanFileName(
                     PageFileName(made.title, settings.outputNaming, extension, pages + 1));
                 name.empty() || name == "." || name == "..") {
        notes.push_back({path, "gives the page name \"" + name +
                                   "\", which cannot name a file; no page was written"});
      } else if (article_names.contains(name)) {
        notes.push_back({path, "gives the page name \"" + name +
                                   "\", the name of an article of this run; no page was written"});
      } else {
        if (const int before = claims.Claim(name, i); before >= 0)
          notes.push_back({path, "gives the page name \"" + name + "\" as \"" +
                                     articles[static_cast<std::size_t>(before)] +
                                     "\" does; its page replaces that one"});
        if (name == index_name)
          notes.push_back({path, "gives the page name \"" + name +
                                     "\" of the index page, which replaces its page"});
        const std::string page_path = JoinPath(output_folder, name);
        const std::string_view piece = made.page;
        OutputWrite done;
        if (!WriteOutputFile(fs, page_path, std::span(&piece, 1), &done, &err,
                             MayExist(existing, name)))
          return stop(RunStatus::kPageWriteFailed, page_path, err);
        if (done == OutputWrite::kReplacedLink) notes.push_back({path, LinkReplaced(name)});

        entry.linkItem = LinkItem(name, made.title, false);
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
    OutputWrite done;
    if (!WriteOutputFile(fs, index_path, page.pieces(), &done, &err))
      return stop(RunStatus::kIndexWriteFailed, index_path, err);
    if (done == OutputWrite::kReplacedLink)
      notes.push_back({index_path, "was a symbolic link; the index page replaced the link, the "
                                   "file it points at is untouched"});
  }
  RunOutcome outcome;
  outcome.pagesWritten = pages;
  outcome.notes = std::move(notes);
  return outcome;
}

RunMessage DescribeOutcome(const RunOutcome& outcome) {
  const auto critical = [](std::string text, const char* title) {
    return RunMessage{std::move(text), title, OutcomeIcon::kCritical};
  };
  switch (outcome.status) {
    case RunStatus::kCompleted:
      return {std::to_string(outcome.pagesWritten) + " article pages and 1 index page created!",
              "Complete!", OutcomeIcon::kExclamation};
    case RunStatus::kNoArticleTemplate:
      return critical("Please choose an article template to continue!", "Data Required!");
    case RunStatus::kNoIndexTemplate:
      return critical("Please choose an Index template to continue!", "Data Required!");
    case RunStatus::kInputFolderMissing:
      return critical(
          "The selected input directory doesn't appear to exist anymore, please choose a valid "
          "input folder to continue!",
          "Invalid Folder!");
    case RunStatus::kOutputFolderMissing:
      return critical(
          "The selected output directory doesn't appear to exist anymore, please choose a valid "
          "output folder to continue!",
          "Invalid Folder!");
    case RunStatus::kBadExtension:
      return critical(UnsafeExtensionMessage(outcome.subject), "Invalid Extension!");
    case RunStatus::kInputFolderUnreadable:
      return critical("The selected input directory could not be read (" + outcome.reason +
                          "), process cancelled!",
                      "Invalid Folder!");
    case RunStatus::kNoArticles:
      return critical("No text files were found in the input directory, process cancelled!",
                      "No Data!");
    case RunStatus::kArticleTemplateUnreadable:
      return critical(TemplateUnreadable("article", outcome), "Invalid Template!");
    case RunStatus::kIndexTemplateUnreadable:
      return critical(TemplateUnreadable("index", outcome), "Invalid Template!");
    case RunStatus::kPageWriteFailed:
      return critical(WriteFailed("The page", outcome), "Write Failed!");
    case RunStatus::kIndexWriteFailed:
      return critical(WriteFailed("The index page", outcome), "Write Failed!");
    case RunStatus::kCancelled:
      return {"Process cancelled! " + std::to_string(outcome.pagesWritten) +
                  (outcome.pagesWritten == 1 ? " article page was" : " article pages were") +
                  " written; the index page was not updated.",
              "Cancelled!", OutcomeIcon::kExclamation};
  }
  return critical("The run ended in an unknown way.", "Error!");
}

}  // namespace bm
