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

RunOutcome Critical(std::string message, std::string title, int pages = 0) {
  return {std::move(message), std::move(title), OutcomeIcon::kCritical, pages};
}

std::string PagesBefore(int pages) {
  return std::to_string(pages) + (pages == 1 ? " article page was" : " article pages were") +
         " written before it.";
}

RunOutcome WriteFailed(std::string_view what, const std::string& path, const std::string& err,
                       int pages) {
  return Critical(std::string(what) + " \"" + path + "\" could not be written (" + err +
                      "), process cancelled! " + PagesBefore(pages),
                  "Write Failed!", pages);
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
bool ReadTemplate(TemplateKind kind, const std::string& name, std::string* text,
                  RunOutcome* failure) {
  std::string err;
  if (ReadTextFile(TemplatePath(kind, name), text, &err)) return true;
  const char* what = kind == TemplateKind::kArticle ? "article" : "index";
  *failure = Critical(std::string("The selected ") + what + " template \"" + name +
                          "\" could not be read (" + err + "), process cancelled!",
                      "Invalid Template!");
  return false;
}

}  // namespace

RunOutcome CreateArticlesAndIndex(const ProjectSettings& settings,
                                  const std::optional<std::string>& articleTemplate,
                                  const std::optional<std::string>& indexTemplate) {
  if (!articleTemplate)
    return Critical("Please choose an article template to continue!", "Data Required!");
  if (!indexTemplate)
    return Critical("Please choose an Index template to continue!", "Data Required!");
  if (!PathExists(settings.inputFolder))
    return Critical(
        "The selected input directory doesn't appear to exist anymore, please choose a valid "
        "input folder to continue!",
        "Invalid Folder!");
  if (!PathExists(settings.outputFolder))
    return Critical(
        "The selected output directory doesn't appear to exist anymore, please choose a valid "
        "output folder to continue!",
        "Invalid Folder!");
  const std::string& extension = settings.fileExtension;
  if (!IsSafeExtension(extension))
    return Critical(UnsafeExtensionMessage(extension), "Invalid Extension!");

  IndexList index;
  const std::string color = HtmlColorText(settings.backgroundColor);
  const std::string index_name = "index." + extension;

  // Both folders are found once, whatever the case of their names, so no
  // article and no page has to look for them again.
  const std::string input_folder = ResolvePath(settings.inputFolder);
  const std::string output_folder = ResolvePath(settings.outputFolder);

  std::string list_error;
  const std::string articles = FindFiles(input_folder, false, kArticlePattern, &list_error);
  if (articles.empty() && !list_error.empty())
    return Critical(
        "The selected input directory could not be read (" + list_error + "), process cancelled!",
        "Invalid Folder!");
  if (articles.empty())
    return Critical("No text files were found in the input directory, process cancelled!",
                    "No Data!");

  // Both templates are read once, before anything is written.
  std::string article_template, index_template;
  RunOutcome failure;
  if (!ReadTemplate(TemplateKind::kArticle, *articleTemplate, &article_template, &failure) ||
      !ReadTemplate(TemplateKind::kIndex, *indexTemplate, &index_template, &failure))
    return failure;

  const int cut_length = SnippetCutLength(settings.snippetLength);
  int pages = 0;
  std::string path, text, err;
  IndexEntry entry;
  // The path list is walked in place: one path at a time, never all at once.
  std::string_view rest = articles;
  for (std::size_t end; (end = rest.find(kPathListSeparator)) != std::string_view::npos;
       rest.remove_prefix(end + 1)) {
    path.assign(rest.substr(0, end));
    // An article that cannot be read counts as empty and is skipped.
    if (!ReadTextFile(path, &text, &err)) continue;
    const std::size_t title_end = text.find(kCrLf);
    if (title_end == std::string::npos) continue;

    const std::string_view title = std::string_view(text).substr(0, title_end);
    const std::string body =
        ReplaceAll(std::string_view(text).substr(title_end + kCrLf.size()), kCrLf, "<br>\r\n");
    const std::string keyword = AsciiLower(title);
    const Placeholder pairs[] = {
        {kArticleTitlePlaceholder, title},     {kArticleTextPlaceholder, body},
        {kArticleKeywordPlaceholder, keyword}, {kUrlPlaceholder, settings.homePageUrl},
        {kBgColorPlaceholder, color},          {kIndexFileNamePlaceholder, index_name},
    };
    std::string page = FillPlaceholders(article_template, pairs);
    page += kCrLf;

    const std::string name =
        CleanFileName(PageFileName(title, settings.outputNaming, extension, pages + 1));
    const std::string page_path = JoinPath(output_folder, name);
    if (!WriteTextFile(page_path, page, &err))
      return WriteFailed("The page", page_path, err, pages);

    entry.linkItem = LinkItem(name, title, settings.singleSpaced && pages > 0);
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
    if (!WriteTextFilePieces(index_path, page.pieces(), &err))
      return WriteFailed("The index page", index_path, err, pages);
  }
  return {std::to_string(pages) + " article pages and 1 index page created!", "Complete!",
          OutcomeIcon::kExclamation, pages};
}

}  // namespace bm
