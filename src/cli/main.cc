// brindlemark-build: builds the site of a project file without windows.
//
//   brindlemark-build [--quiet] [--app-folder DIR] PROJECT_FILE
//   brindlemark-build --serve [--port N] [--app-folder DIR] PROJECT_FILE
//   brindlemark-build --watch [--app-folder DIR] PROJECT_FILE
//
// Exit status: 0 when the site was built (or the live preview of --serve
// and --watch was stopped by Ctrl+C), 1 when the run stopped with a
// message, 2 when the command line or the project file is wrong or the
// port given with --port is taken, 130 when Ctrl+C stopped the run.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/serve.h"
#include "generator/generator.h"
#include "library/project_store.h"
#include "live_preview/preview_server.h"
#include "project/project_session.h"
#include "report/run_report.h"
#include "workspace/app_location.h"
#include "workspace/arguments.h"
#include "workspace/file_helpers.h"
#include "workspace/version.h"
#include "workspace/workspace.h"

namespace bm {
namespace {

constexpr const char* kProgram = "brindlemark-build";
static_assert(kDefaultPreviewPort == 8642, "the help names the default port");
constexpr int kBuilt = 0;
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;  // as a shell reports a command ended by SIGINT

constexpr const char* kUsage =
    "Usage: brindlemark-build [--quiet] [--app-folder DIR] PROJECT_FILE\n"
    "       brindlemark-build --serve [--port N] [--app-folder DIR] PROJECT_FILE\n"
    "       brindlemark-build --watch [--app-folder DIR] PROJECT_FILE\n";

constexpr const char* kHelp =
    "\n"
    "Builds the site of a Brindlemark project file (*.bkx) without windows: one\n"
    "page per article of the project's input folder and the index page, written\n"
    "into the project's output folder.\n"
    "\n"
    "Options:\n"
    "  --app-folder DIR  the application folder, whose ArticleTemplates and\n"
    "                    IndexTemplates folders hold the templates that the\n"
    "                    project's templates are found in (default: the\n"
    "                    folder that holds this program; for an installed\n"
    "                    copy, $XDG_DATA_HOME/brindlemark, by default\n"
    "                    ~/.local/share/brindlemark)\n"
    "  -q, --quiet       show no progress line (it is shown on a terminal only)\n"
    "  --serve           after building, serve the site on 127.0.0.1 (this\n"
    "                    machine only), print its address, and build it again\n"
    "                    whenever an article, a template or the project file\n"
    "                    changes; open pages reload by themselves. Runs until\n"
    "                    Ctrl+C\n"
    "  --port N          the port to serve on; when it is taken, the command\n"
    "                    stops (default: 8642, or the next free port)\n"
    "  --watch           build again on changes, as --serve does, without serving\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Ctrl+C stops the run after the page in progress; the index page is then\n"
    "not updated. With --serve or --watch, Ctrl+C after the first build ends\n"
    "the command with status 0.\n"
    "\n"
    "Exit status: 0 when the site was built, 1 when the run stopped with a\n"
    "message, 2 when the command line or the project file is wrong (or the\n"
    "port given with --port is taken), 130 when Ctrl+C stopped the run.\n";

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

// The exit status of a run that got as far as running.
int ExitCodeOf(const RunOutcome& outcome) {
  if (outcome.status == RunStatus::kCancelled) return kInterrupted;
  return outcome.completed() ? kBuilt : kRunFailed;
}

// Set by Ctrl+C; the run stops after the page in progress. A second Ctrl+C
// ends the program at once, as the handler puts the default back.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  std::signal(SIGINT, SIG_DFL);
}

// One line on a terminal, rewritten in place: "brindlemark-build: 1200/10000
// articles". Redrawn at most ten times a second, and erased at the end.
class ProgressLine : public RunObserver {
 public:
  void RunStarted(int articles) override { Draw(0, articles); }
  void ArticleDone(int done, int articles) override {
    const auto now = std::chrono::steady_clock::now();
    if (done < articles && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    Draw(done, articles);
  }
  ~ProgressLine() override {
    if (drawn_) Print(stderr, "\r\033[K");
  }

 private:
  void Draw(int done, int articles) {
    Print(stderr, "\r" + std::string(kProgram) + ": " + std::to_string(done) + "/" +
                      std::to_string(articles) + " articles\033[K");
    std::fflush(stderr);
    drawn_ = true;
  }
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

constexpr OptionSpec kOptions[] = {
    {.name = "--help", .shortName = "-h"},
    {.name = "--version"},
    {.name = "--quiet", .shortName = "-q"},
    {.name = "--app-folder", .value = "a folder"},
    {.name = "--serve"},
    {.name = "--watch"},
    {.name = "--port", .value = "a port number"},
};

// The port of `--port`: a number from 1 to 65535, or nothing with *error.
std::optional<int> ParsePort(const std::string& text, std::string* error) {
  const bool digits = !text.empty() && text.size() <= 5 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int port = digits ? std::stoi(text) : 0;
  if (port < 1 || port > 65535) {
    *error = "the port must be a number from 1 to 65535, not '" + text + "'";
    return std::nullopt;
  }
  return port;
}

int Main(int argc, char** argv) {
  const Arguments args = ParseArguments(argc, argv, kOptions, UnknownOptions::kRefuse);
  // Help and the version are shown as soon as they are asked for, even
  // when something after them is wrong.
  for (const GivenOption& option : args.options) {
    if (option.name == "--help") {
      Print(stdout, std::string(kUsage) + kHelp);
      return kBuilt;
    }
    if (option.name == "--version") {
      Print(stdout, std::string(kProgram) + " " + std::string(kVersionText) + "\n");
      return kBuilt;
    }
  }
  if (!args.error.empty()) return UsageError(args.error);
  const std::vector<std::string>& files = args.operands;
  const bool quiet = args.Has("--quiet");
  const std::optional<std::string> app_folder = args.Value("--app-folder");
  if (files.empty()) return UsageError("no project file given");
  if (files.size() > 1)
    return UsageError("one project file only, not " + std::to_string(files.size()));
  if (app_folder && app_folder->empty()) return UsageError("the application folder is empty");
  const std::string& project = files.front();
  const bool live = args.Has("--serve") || args.Has("--watch");
  ServeRequest serve{.serve = args.Has("--serve"), .port = std::nullopt, .project = project};
  if (const std::optional<std::string> port = args.Value("--port")) {
    if (!serve.serve) return UsageError("--port needs --serve");
    std::string problem;
    serve.port = ParsePort(*port, &problem);
    if (!serve.port) return UsageError(problem);
  }

  FileSystem& fs = RealFileSystem();
  std::string folder;
  if (app_folder) {
    if (fs.Stat(ResolvePath(fs, *app_folder)).kind != FileKind::kDirectory)
      return ProjectError(*app_folder, "the application folder does not exist");
    folder = *app_folder;
  } else {
    // The program's own rule: an installed copy works in the user's data
    // folder, set up on first use as the program sets it up.
    folder = PrepareAppFolder(fs, ProcessAppLocationInputs());
    if (folder.empty())
      return UsageError("no application folder: set HOME or XDG_DATA_HOME, or give --app-folder");
  }
  const Workspace workspace(fs, folder);

  ProjectSession session(workspace);
  if (const std::optional<ProjectFileError> bad = session.Open(project)) {
    if (bad->line == kProjectFileUnreadable)
      return ProjectError(project, "cannot be read: " + bad->reason);
    return ProjectError(project, "line " + std::to_string(bad->line) + ": " + bad->reason);
  }

  std::signal(SIGINT, OnInterrupt);
  RunControl control;
  control.cancel = &interrupted;
  std::optional<ProgressLine> progress;
  if (!quiet && ::isatty(STDERR_FILENO)) control.observer = &progress.emplace();
  const RunOutcome outcome = CreateArticlesAndIndex(
      workspace, session.settings(), session.chosenTemplateName(TemplateKind::kArticle),
      session.chosenTemplateName(TemplateKind::kIndex), control);
  progress.reset();
  for (const RunNote& note : outcome.notes)
    Print(stderr, std::string(kProgram) + ": " + note.path + ": " + NoteText(note) + "\n");
  const std::string message = OutcomeText(outcome) + "\n";
  if (live && outcome.status != RunStatus::kCancelled && !interrupted) {
    Print(outcome.completed() ? stdout : stderr, message);
    std::fflush(stdout);
    return ServeProject(workspace, session, serve, outcome, kProgram);
  }
  if (!outcome.completed()) {
    Print(stderr, message);
    return ExitCodeOf(outcome);
  }
  Print(stdout, message);
  return std::fflush(stdout) == 0 ? ExitCodeOf(outcome) : kRunFailed;
}

}  // namespace
}  // namespace bm

int main(int argc, char** argv) { return bm::Main(argc, argv); }
