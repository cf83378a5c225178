#include "generator/generator.h"

#include <string_view>

#include "generator/index_list.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "templates/template_library.h"
#include "workspace/file_helpers.h"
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

}  // namespace

RunOutcome CreateArticlesAndIndex(const Workspace& workspace, const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate) {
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
  const std::vector<std::string> articles =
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

  std::vector<RunNote> notes;
  for (std::string& path : not_files) notes.push_back({std::move(path), kNotAFile});

  const int cut_length = SnippetCutLength(settings.snippetLength);
  int pages = 0;
  std::string text, err;
  IndexEntry entry;
  for (const std::string& path : articles) {
    // An article that cannot be read counts as empty and is skipped.
    if (!ReadTextFile(fs, path, &text, &err)) {
      notes.push_back({path, "could not be read (" + err + ")"});
      continue;
    }
    std::string_view article = text;
    // A byte-order mark is no part of the title.
    if (article.starts_with(kUtf8Bom)) article.remove_prefix(kUtf8Bom.size());
    const std::size_t title_end = article.find(kCrLf);
    if (title_end == std::string::npos) {
      notes.push_back({path, kOneLine});
      continue;
    }

    const std::string_view title = article.substr(0, title_end);
    const std::string body =
        ReplaceAll(article.substr(title_end + kCrLf.size()), kCrLf, "<br>\r\n");
    const std::string keyword = LowerText(title);
    const auto pairs = Paired(kArticlePagePlaceholders,
                              {title, body, keyword, settings.homePageUrl, color, index_name});
    std::string page = FillPlaceholders(article_template, pairs);
    page += kCrLf;

    const std::string name =
        CleanFileName(PageFileName(title, settings.outputNaming, extension, pages + 1));
    const std::string page_path = JoinPath(output_folder, name);
    if (!WriteTextFile(fs, page_path, page, &err)) {
      RunOutcome failed = Stopped(RunStatus::kPageWriteFailed, page_path, err, pages);
      failed.notes = std::move(notes);
      return failed;
    }

    entry.linkItem = LinkItem(name, title, false);
    if (cut_length > 0)
      entry.snippetItem = MakeSnippet(body, cut_length);
    else
      entry.snippetItem.reset();
    index.Add(entry);
    ++pages;
  }

  const std::string index_path = JoinPath(output_folder, index_name);
  {
    const IndexPage page(index_template, index, settings.alphabetize != 0, settings.homePageUrl,
                         color);
    if (!WriteTextFilePieces(fs, index_path, page.pieces(), &err)) {
      RunOutcome failed = Stopped(RunStatus::kIndexWriteFailed, index_path, err, pages);
      failed.notes = std::move(notes);
      return failed;
    }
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
  }
  return critical("The run ended in an unknown way.", "Error!");
}

}  // namespace bm
