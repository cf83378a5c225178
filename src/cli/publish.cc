/*
 * Publishes the built output folder to the project's PublishTo destination. It parses the
 * destination, refuses one that clashes with the output folder, and opens the remote with a
 * password from the keyring, ~/.netrc or the terminal. It then runs Publish with callbacks that
 * print each phase and a throttled progress line, and maps the outcome to an exit status. The
 * phase and progress callbacks share `drawn`, so a progress line left on stderr is erased before
 * other output.
 */
#include "cli/publish.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <variant>

#include "publish/destination.h"
#include "publish/open_remote.h"
#include "publish/publisher.h"
#include "report/publish_report.h"
#include "workspace/file_helpers.h"
#include "workspace/keyring.h"
#include "workspace/path.h"
#include "workspace/project_settings.h"

namespace bm {
namespace {

// Writes the string's bytes unchanged with fwrite, so no character in it is read as a printf
// format.
void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The password for `destination`, typed on the terminal without being
// shown; none when standard input is no terminal. It stays in memory.
std::optional<std::string> AskPassword(const Destination& destination, const std::string& prefix) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  termios shown;
  // The current terminal settings are kept so the read can put them back once echo has been off.
  if (tcgetattr(STDIN_FILENO, &shown) != 0) return std::nullopt;
  termios hidden = shown;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  Print(stderr, prefix + "password for " + DestinationText(destination) + ": ");
  std::fflush(stderr);
  // TCSAFLUSH drops input typed before the prompt, so earlier keystrokes do not become part of the
  // password.
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) != 0) return std::nullopt;
  std::string password;
  password.reserve(256);
  char c = 0;
  ssize_t got = 0;
  while ((got = read(STDIN_FILENO, &c, 1)) == 1 && c != '\n') password.push_back(c);
  // Restored however the loop ended: newline, end of file or a failed read.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
  Print(stderr, "\n");
  // A bare Enter returns an empty password, not none; text typed before Ctrl+D (got 0) is still
  // returned.
  if (got != 1 && password.empty()) return std::nullopt;  // Ctrl+D: none
  return password;
}

}  // namespace

int PublishSite(const Workspace& workspace, const ProjectSettings& settings,
                const PublishRequest& request, const char* program) {
  const std::string prefix = std::string(program) + ": ";
  // The result holds either a Destination or the text of why PublishTo could not be parsed.
  const auto parsed = ParseDestination(settings.publishTo);
  if (const std::string* problem = std::get_if<std::string>(&parsed)) {
    Print(stderr, prefix + "cannot publish: " + *problem +
                      (settings.publishTo.empty() ? " (set PublishTo= in the project file)" : "") +
                      "\n");
    return 1;
  }
  const Destination& destination = std::get<Destination>(parsed);
  const std::string where = DestinationText(destination);
  const std::string output = ResolvePath(workspace.fs(), settings.outputFolder);
  // An empty string means the destination does not overlap the output folder.
  if (const std::string clash = DestinationClash(workspace.fs(), destination, output);
      !clash.empty()) {
    Print(stderr, prefix + "cannot publish to " + where + ": " + clash + "\n");
    return 1;
  }
  std::string why;
  RemoteAsk ask;
  // No new server key is trusted from here: the user adds it with ssh.
  // A password kept in the keyring comes first, then ~/.netrc's (FTP),
  // then one typed on the terminal.
  const std::unique_ptr<Keyring> keyring = DesktopKeyring();
  ask.storedPassword = PasswordFromKeyring(*keyring);
  // The lambda holds `prefix` by reference, which lasts because OpenRemote runs and returns within
  // this function.
  ask.password = [&prefix](const Destination& to) { return AskPassword(to, prefix); };
  const std::unique_ptr<Remote> remote = OpenRemote(workspace.fs(), destination, ask, &why);
  if (!remote) {
    Print(stderr, prefix + where + ": " + why + "\n");
    return 1;
  }

  Print(stdout, prefix + (request.dryRun ? "looking at what would change on " : "publishing to ") +
                    where + "\n");
  std::fflush(stdout);
  PublishOptions options;
  options.dryRun = request.dryRun;
  options.maxDeletes = request.maxDeletes;
  options.cancel = request.interrupted;
  // The cache path is made from the record folder and the destination text.
  options.cachePath = ManifestCachePath(workspace.record_folder(), where);
  bool drawn = false;
  options.phase = [&](PublishPhase phase, int files, std::uint64_t bytes) {
    // Carriage return plus "\033[K" clears a progress line still on the terminal before the phase
    // line goes to stdout.
    if (drawn) Print(stderr, "\r\033[K");
    drawn = false;
    Print(stdout, prefix + PublishPhaseText(phase, files, bytes, where) + "\n");
    std::fflush(stdout);
  };
  std::chrono::steady_clock::time_point last{};
  if (request.progress)
    options.progress = [&](const PublishProgress& p) {
      const auto now = std::chrono::steady_clock::now();
      // At most one line per 100 ms, but the update with filesDone equal to files is always drawn;
      // `last` starts at the clock's epoch, so the first one is drawn too.
      if (p.filesDone < p.files && now - last < std::chrono::milliseconds(100)) return;
      last = now;
      Print(stderr, "\r" + prefix + std::to_string(p.filesDone) + "/" + std::to_string(p.files) +
                        " files, " + ByteCountText(p.bytesDone) + " of " +
                        ByteCountText(p.bytes) + "\033[K");
      drawn = true;
    };
  const PublishOutcome outcome =
      Publish(workspace.fs(), output, IndexPageName(settings.fileExtension), *remote, options);
  // Clears a progress line left after the final update.
  if (drawn) Print(stderr, "\r\033[K");
  // Only a completed dry run lists the files it would upload or remove.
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
    // A failed flush of stdout, such as on a full disk, turns success into status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Print(stderr, text);
  if (outcome.status == PublishStatus::kTooManyDeletions)
    Print(stderr, prefix + "run with --dry-run to see them, or --max-deletes " +
                      std::to_string(outcome.deletions) + " to allow them\n");
  // 130 is the shell's usual status for a process ended by SIGINT (128 + 2).
  return outcome.status == PublishStatus::kCancelled ? 130 : 1;
}

}  // namespace bm
