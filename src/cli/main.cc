// brindlemark-build: builds the site of a project file without windows.
//
//   brindlemark-build [OPTION]... PROJECT_FILE
//
// The options (--quiet, --full, --keep-stale, --app-folder DIR, and the
// live preview's --serve [--port N] and --watch) and their help are those
// of BuildCommandHelp (workspace/program_help.cc).
//
// Exit status: 0 when the site was built (or the live preview of --serve
// and --watch was stopped by Ctrl+C), 1 when the run stopped with a
// message, 2 when the command line or the project file is wrong or the
// port given with --port is taken, 130 when Ctrl+C stopped the run.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/publish.h"
#include "cli/serve.h"
#include "generator/generator.h"
#include "library/project_store.h"
#include "live_preview/preview_server.h"
#include "project/project_session.h"
#include "publish/publisher.h"
#include "report/run_report.h"
#include "workspace/app_location.h"
#include "workspace/arguments.h"
#include "workspace/file_helpers.h"
#include "workspace/file_system.h"
#include "workspace/program_help.h"
#include "workspace/workspace.h"
#include "workspace/clock.h"

namespace bm {
namespace {

constexpr const char* kProgram = "brindlemark-build";
static_assert(kDefaultPreviewPort == 8642, "the help names the default port");
constexpr int kBuilt = 0;
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;  // as a shell reports a command ended by SIGINT

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int UsageError(const std::string& problem) {
  Print(stderr, std::string(kProgram) + ": " + problem + "\n" + UsageLine(BuildCommandHelp()) +
                    "Try 'brindlemark-build --help' for more information.\n");
  return kUsageError;
}

int ProjectError(const std::string& path, const std::string& problem) {
  Print(stderr, std::string(kProgram) + ": " + path + ": " + problem + "\n");
  return kUsageError;
}

// Names each template of `missing` with the folder it is missing from: 1
// when there is one, 0 when both templates are there.
int MissingTemplates(const Workspace& workspace, const std::string& project,
                     const TemplateNames& missing) {
  int code = 0;
  for (const auto& [name, kind, folder] :
       {std::tuple(&missing.article, "article", TemplateFolderName(TemplateKind::kArticle)),
        std::tuple(&missing.index, "index", TemplateFolderName(TemplateKind::kIndex))}) {
    if (name->empty()) continue;
    Print(stderr, std::string(kProgram) + ": " + project + ": the " + kind + " template \"" +
                      *name + "\" is missing from " +
                      ResolvePath(workspace.fs(), workspace.Folder(folder)) + "\n");
    code = kRunFailed;
  }
  return code;
}

// The run's message in the command's own words where it names a folder:
// the program, the path, and what is wrong with it.
std::string CommandOutcomeText(const RunOutcome& outcome, const ProjectSettings& settings) {
  if (outcome.status == RunStatus::kInputFolderMissing)
    return std::string(kProgram) + ": " + settings.inputFolder + ": the input folder does not exist";
  if (outcome.status == RunStatus::kOutputFolderMissing)
    return std::string(kProgram) + ": " + settings.outputFolder +
           ": the output folder does not exist";
  return OutcomeText(outcome);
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
    std::lock_guard lock(mu_);
    if (done < articles && !Due()) return;
    Draw(done, articles);
  }
  // Copies are made on every thread of the run.
  void BytesCopied(std::uint64_t done, std::uint64_t bytes) override {
    std::lock_guard lock(mu_);
    if (done < bytes && !Due()) return;
    Print(stderr, "\r" + std::string(kProgram) + ": copying files, " +
                      std::to_string(done * 100 / std::max<std::uint64_t>(bytes, 1)) +
                      "%\033[K");
    std::fflush(stderr);
    drawn_ = true;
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
  // Redrawn at most ten times a second.
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return false;
    last_ = now;
    return true;
  }
  std::mutex mu_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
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
  const ProgramHelp& help = BuildCommandHelp();
  const Arguments args =
      ParseArguments(argc, argv, OptionSpecs(help), UnknownOptions::kRefuse);
  // Help and the version are shown as soon as they are asked for, even
  // when something after them is wrong.
  for (const GivenOption& option : args.options) {
    if (option.name == "--help") {
      Print(stdout, HelpText(help));
      return kBuilt;
    }
    if (option.name == "--version") {
      Print(stdout, VersionText(help));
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
  const bool publish = args.Has("--publish");
  PublishRequest publishing{.dryRun = args.Has("--dry-run"),
                            .maxDeletes = kDefaultMaxDeletes,
                            .progress = !quiet && ::isatty(STDERR_FILENO),
                            .interrupted = &interrupted};
  if (publish && live) return UsageError("--publish cannot go with --serve or --watch");
  if (!publish && publishing.dryRun) return UsageError("--dry-run needs --publish");
  if (const std::optional<std::string> most = args.Value("--max-deletes")) {
    if (!publish) return UsageError("--max-deletes needs --publish");
    const bool digits = !most->empty() && most->size() <= 9 &&
                        most->find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return UsageError("--max-deletes takes a number, not '" + *most + "'");
    publishing.maxDeletes = std::stoi(*most);
  }
  ServeRequest serve{.serve = args.Has("--serve"),
                     .port = std::nullopt,
                     .project = project,
                     .keepStale = args.Has("--keep-stale"),
                     .interrupted = &interrupted};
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
    FileError not_made;
    folder = PrepareAppFolder(fs, ProcessAppLocationInputs(), &not_made);
    if (folder.empty() && !not_made.path.empty()) {
      Print(stderr, std::string(kProgram) + ": the data folder \"" + not_made.path +
                        "\" cannot be created: " + not_made.reason + "\n");
      return kRunFailed;
    }
    if (folder.empty())
      return UsageError("no application folder: set HOME or XDG_DATA_HOME, or give --app-folder");
  }
  const Workspace workspace(fs, folder, RecordFolder(ProcessAppLocationInputs()));

  ProjectSession session(workspace);
  TemplateNames missing;
  if (const std::optional<ProjectFileError> bad = session.Open(project, &missing)) {
    if (bad->line == kProjectFileUnreadable)
      return ProjectError(project, "cannot be read: " + bad->reason);
    return ProjectError(project, "line " + std::to_string(bad->line) + ": " + bad->reason);
  }
  // A template the project names that is gone: building with another would
  // give the site a look nobody chose.
  if (const int code = MissingTemplates(workspace, project, missing)) return code;

  // The build, and what it says. With --serve and --watch it is the first
  // of the preview's; the preview goes on unless Ctrl+C stopped it.
  const auto build = [&](int* status) -> std::optional<RunOutcome> {
    std::signal(SIGINT, OnInterrupt);
    RunControl control;
    control.cancel = &interrupted;
    std::optional<ProgressLine> progress;
    if (!quiet && ::isatty(STDERR_FILENO)) control.observer = &progress.emplace();
    control.full = args.Has("--full");
    control.now = SystemNow();
    ProjectSettings settings = session.settings();
    if (args.Has("--keep-stale")) settings.keepStalePages = true;
    const RunOutcome outcome = CreateArticlesAndIndex(
        workspace, settings, session.chosenTemplateName(TemplateKind::kArticle),
        session.chosenTemplateName(TemplateKind::kIndex), control);
    progress.reset();
    for (const RunNote& note : outcome.notes)
      Print(stderr, std::string(kProgram) + ": " + note.path + ": " + NoteText(note) + "\n");
    std::string message = CommandOutcomeText(outcome, session.settings()) + "\n";
    if (outcome.completed()) message += CountsText(outcome) + "\n";
    if (live && outcome.status != RunStatus::kCancelled && !interrupted) {
      Print(outcome.completed() ? stdout : stderr, message);
      std::fflush(stdout);
      return outcome;
    }
    if (!outcome.completed()) {
      Print(stderr, message);
      *status = ExitCodeOf(outcome);
      return std::nullopt;
    }
    Print(stdout, message);
    *status = std::fflush(stdout) == 0 ? ExitCodeOf(outcome) : kRunFailed;
    return std::nullopt;
  };
  if (live) return ServeProject(workspace, session, serve, build, kProgram);
  int status = kBuilt;
  build(&status);
  if (status != kBuilt || !publish) return status;
  return PublishSite(workspace, session.settings(), publishing, kProgram);
}

}  // namespace
}  // namespace bm

int main(int argc, char** argv) {
  // The heap grows 8 MiB at a time, not a little at a time: a run of ten
  // thousand articles makes hundreds of thousands of blocks on several
  // threads, and each growth is a call into the system.
  ::mallopt(M_TOP_PAD, 8 << 20);
  // A run keeps the articles it read open for their pages, as many as it may.
  bm::RaiseOpenFileLimit();
  return bm::Main(argc, argv);
}
