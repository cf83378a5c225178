#include "cli/publish.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <variant>

#include "generator/build_record.h"
#include "publish/destination.h"
#include "publish/folder_remote.h"
#include "publish/ftp_remote.h"
#include "publish/publisher.h"
#include "report/publish_report.h"
#include "workspace/file_helpers.h"
#include "workspace/path.h"
#include "workspace/project_settings.h"

namespace bm {
namespace {

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The manifest's copy on this computer, beside the build records: one a
// destination.
std::string ManifestCachePath(const Workspace& workspace, const std::string& destination) {
  if (workspace.record_folder().empty()) return {};
  char name[40];
  std::snprintf(name, sizeof name, "published-%016llx",
                static_cast<unsigned long long>(ContentHash(destination)));
  return JoinPath(workspace.record_folder(), name);
}

// The password for `destination`, typed on the terminal without echo; none
// when the input is no terminal (a netrc file may then give it). Kept only
// in memory, for this run.
std::optional<std::string> AskPassword(const Destination& destination) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  Print(stderr, "Password for " + DestinationText(destination) + ": ");
  termios before{};
  const bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
  if (quiet) {
    termios silent = before;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::string password;
  for (char c; ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n';) password += c;
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  Print(stderr, "\n");
  return password;
}

}  // namespace

int PublishSite(const Workspace& workspace, const ProjectSettings& settings,
                const PublishRequest& request, const char* program) {
  const std::string prefix = std::string(program) + ": ";
  const auto parsed = ParseDestination(settings.publishTo);
  if (const std::string* problem = std::get_if<std::string>(&parsed)) {
    Print(stderr, prefix + "cannot publish: " + *problem +
                      (settings.publishTo.empty() ? " (set PublishTo= in the project file)" : "") +
                      "\n");
    return 1;
  }
  const Destination& destination = std::get<Destination>(parsed);
  const std::string where = DestinationText(destination);
  std::unique_ptr<Remote> remote;
  if (destination.kind == DestinationKind::kFolder)
    remote = std::make_unique<FolderRemote>(workspace.fs(), destination.path);
  if (destination.kind == DestinationKind::kFtp || destination.kind == DestinationKind::kFtps)
    remote = std::make_unique<FtpRemote>(destination, FtpOptions{.password = AskPassword});
  if (!remote) {
    Print(stderr, prefix + where + ": publishing over this kind of connection is not available in "
                           "this version; publish to a folder (a mounted share) instead\n");
    return 1;
  }

  Print(stdout, prefix + (request.dryRun ? "looking at what would change on " : "publishing to ") +
                    where + "\n");
  std::fflush(stdout);
  PublishOptions options;
  options.dryRun = request.dryRun;
  options.maxDeletes = request.maxDeletes;
  options.cancel = request.interrupted;
  options.cachePath = ManifestCachePath(workspace, where);
  bool drawn = false;
  std::chrono::steady_clock::time_point last{};
  if (request.progress)
    options.progress = [&](const PublishProgress& p) {
      const auto now = std::chrono::steady_clock::now();
      if (p.filesDone < p.files && now - last < std::chrono::milliseconds(100)) return;
      last = now;
      Print(stderr, "\r" + prefix + std::to_string(p.filesDone) + "/" + std::to_string(p.files) +
                        " files, " + ByteCountText(p.bytesDone) + " of " +
                        ByteCountText(p.bytes) + "\033[K");
      drawn = true;
    };
  const std::string output = ResolvePath(workspace.fs(), settings.outputFolder);
  const PublishOutcome outcome =
      Publish(workspace.fs(), output, IndexPageName(settings.fileExtension), *remote, options);
  if (drawn) Print(stderr, "\r\033[K");
  if (request.dryRun && outcome.status == PublishStatus::kDone) {
    for (const std::string& name : outcome.toUpload) Print(stdout, "upload " + name + "\n");
    for (const std::string& name : outcome.toRemove) Print(stdout, "remove " + name + "\n");
  }
  if (outcome.straysRemoved > 0)
    Print(stderr, prefix + where + ": " + std::to_string(outcome.straysRemoved) +
                      " temporary files an earlier publish left were removed\n");
  if (outcome.renameOverRefused)
    Print(stderr, prefix + where + ": the server does not rename over a file, so each changed "
                           "file's old copy was removed just before its new one took its place\n");
  if (outcome.manifestUnreadable)
    Print(stderr, prefix + where + ": the list of what was published there could not be read, "
                           "so every file was compared again\n");
  const std::string text =
      PublishOutcomeText(outcome, where, request.dryRun, request.maxDeletes) + "\n";
  if (outcome.status == PublishStatus::kDone) {
    Print(stdout, text);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Print(stderr, text);
  if (outcome.status == PublishStatus::kTooManyDeletions)
    Print(stderr, prefix + "run with --dry-run to see them, or --max-deletes " +
                      std::to_string(outcome.deletions) + " to allow them\n");
  return outcome.status == PublishStatus::kCancelled ? 130 : 1;
}

}  // namespace bm
