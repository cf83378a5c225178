// brindlemark-build: builds the site of a project file without windows.
//
//   brindlemark-build [--app-folder DIR] PROJECT_FILE
//
// Exit status: 0 when the site was built, 1 when the run stopped with a
// message, 2 when the command line or the project file is wrong.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generator/generator.h"
#include "templates/template_library.h"
#include "workspace/app_location.h"
#include "workspace/file_helpers.h"
#include "workspace/project_file.h"
#include "workspace/project_settings.h"

namespace bm {
namespace {

constexpr const char* kProgram = "brindlemark-build";
constexpr int kBuilt = 0;
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage = "Usage: brindlemark-build [--app-folder DIR] PROJECT_FILE\n";

constexpr const char* kHelp =
    "\n"
    "Builds the site of a Brindlemark project file (*.bkx) without windows: one\n"
    "page per article of the project's input folder and the index page, written\n"
    "into the project's output folder.\n"
    "\n"
    "Options:\n"
    "  --app-folder DIR  the application folder, whose ArticleTemplates and\n"
    "                    IndexTemplates folders hold the templates that the\n"
    "                    project's template positions count in (default: the\n"
    "                    folder that holds this program; for an installed\n"
    "                    copy, $XDG_DATA_HOME/brindlemark, by default\n"
    "                    ~/.local/share/brindlemark)\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when the site was built, 1 when the run stopped with a\n"
    "message, 2 when the command line or the project file is wrong.\n";

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int UsageError(const std::string& problem) {
  Print(stderr, std::string(kProgram) + ": " + problem + "\n" + kUsage +
                    "Try 'brindlemark-build --help' for more information.\n");
  return kUsageError;
}

int ProjectError(const std::string& path, const std::string& problem) {
  Print(stderr, std::string(kProgram) + ": " + path + ": " + problem + "\n");
  return kUsageError;
}

// The template name at a project's position in the kind's sorted list.
std::optional<std::string> TemplateAt(const std::vector<std::string>& names, int position) {
  if (position < 0 || position >= static_cast<int>(names.size())) return std::nullopt;
  return names[static_cast<std::size_t>(position)];
}

int Main(int argc, char** argv) {
  std::optional<std::string> app_folder;
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg == "-" || arg.front() != '-') {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      Print(stdout, std::string(kUsage) + kHelp);
      return kBuilt;
    } else if (arg == "--version") {
      Print(stdout, std::string(kProgram) + " " + std::to_string(kVersionMajor) + "." +
                        std::to_string(kVersionMinor) + "\n");
      return kBuilt;
    } else if (arg == "--app-folder") {
      if (i + 1 >= argc) return UsageError("option '--app-folder' needs a folder");
      app_folder = argv[++i];
    } else if (arg.starts_with("--app-folder=")) {
      app_folder = std::string(arg.substr(arg.find('=') + 1));
    } else {
      return UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  if (files.empty()) return UsageError("no project file given");
  if (files.size() > 1)
    return UsageError("one project file only, not " + std::to_string(files.size()));
  if (app_folder && app_folder->empty()) return UsageError("the application folder is empty");
  const std::string& project = files.front();

  if (app_folder) {
    if (CurrentFileSystem().Stat(ResolvePath(*app_folder)) != FileSystem::Kind::kDirectory)
      return ProjectError(*app_folder, "the application folder does not exist");
    SetAppFolder(*app_folder);
  } else {
    // The program's own rule: an installed copy works in the user's data
    // folder, set up on first use as the program sets it up.
    const std::string folder = PrepareAppFolder(CurrentFileSystem(), ProcessAppLocationInputs());
    if (folder.empty())
      return UsageError("no application folder: set HOME or XDG_DATA_HOME, or give --app-folder");
    SetAppFolder(folder);
  }

  std::string text, err;
  if (!ReadFileBytes(project, &text, &err)) return ProjectError(project, "cannot be read: " + err);

  const std::vector<std::string> articles = ListTemplateNames(TemplateKind::kArticle);
  const std::vector<std::string> indexes = ListTemplateNames(TemplateKind::kIndex);
  auto parsed =
      ParseProjectFile(text, static_cast<int>(articles.size()), static_cast<int>(indexes.size()));
  if (const auto* bad = std::get_if<ProjectFileError>(&parsed))
    return ProjectError(project, "line " + std::to_string(bad->line) + ": " + bad->reason);
  const ProjectSettings& settings = std::get<ProjectSettings>(parsed);

  const RunOutcome outcome =
      CreateArticlesAndIndex(settings, TemplateAt(articles, settings.articleTemplate),
                             TemplateAt(indexes, settings.indexTemplate));
  if (outcome.completed()) {
    Print(stdout, outcome.message + "\n");
    return std::fflush(stdout) == 0 ? kBuilt : kRunFailed;
  }
  Print(stderr, outcome.message + "\n");
  return kRunFailed;
}

}  // namespace
}  // namespace bm

int main(int argc, char** argv) { return bm::Main(argc, argv); }
