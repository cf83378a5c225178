/*
 * Turns a publish's progress, outcome and remote errors into the sentences shown to the user.
 * PublishOutcomeText picks a message by status, using RemoteErrorText for a stopped publish and
 * ByteCountText for sizes, and PublishPhaseText builds the progress lines the same way. The local
 * count helpers give each number a singular or plural noun and verb, so 1 reads as correctly as 0
 * or many.
 */
#include "report/publish_report.h"

#include <cstdio>

namespace bm {
namespace {

// Only exactly 1 takes the singular: 0 gives "0 files", 1 gives "1 file" and 2 gives "2 files".
std::string Files(int count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

std::string FilesWereSent(int count) { return Files(count) + (count == 1 ? " was" : " were") + " sent"; }

}  // namespace

std::string PublishPhaseText(PublishPhase phase, int files, std::uint64_t bytes,
                             const std::string& destination) {
  // Only kComparing names the destination. kReadingSite uses none of the arguments, and kRemoving
  // uses only the count.
  switch (phase) {
    case PublishPhase::kReadingSite:
      return "reading the site's files";
    case PublishPhase::kComparing:
      return "comparing the site's " + Files(files) + " (" + ByteCountText(bytes) +
             ") with what " + destination + " holds";
    case PublishPhase::kSending:
      return "sending " + Files(files) + " (" + ByteCountText(bytes) + ")";
    case PublishPhase::kRemoving:
      return "removing " + Files(files) + " the site no longer has";
  }
  return {};
}

std::string ByteCountText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  // Units are decimal (1000, not 1024), so 12,500 bytes gives 12.5 and prints "12.5 KB".
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  // The bound is 999.95, not 1000, because %.1f would round anything from 999.95 up to "1000.0".
  // Moving up a unit instead turns 999,999 bytes (999.999 KB) into 0.999999 MB, printed "1.0 MB".
  // The loop stops at TB.
  while (value >= 999.95 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string RemoteErrorText(const RemoteError& error) {
  std::string what;
  switch (error.kind) {
    case RemoteErrorKind::kCannotConnect:
      what = "cannot connect";
      break;
    case RemoteErrorKind::kHostKeyUnknown:
      what = "the server's host key is unknown";
      break;
    case RemoteErrorKind::kHostKeyChanged:
      what = "the server's host key has changed";
      break;
    case RemoteErrorKind::kAuthenticationFailed:
      what = "signing in failed";
      break;
    case RemoteErrorKind::kPermissionDenied:
      what = "permission denied";
      break;
    case RemoteErrorKind::kDiskFull:
      what = "the disk is full";
      break;
    case RemoteErrorKind::kConnectionLost:
      what = "the connection was lost";
      break;
    case RemoteErrorKind::kNotFound:
      what = "not found";
      break;
    case RemoteErrorKind::kExists:
      what = "the file exists";
      break;
    case RemoteErrorKind::kOther:
      what = "it failed";
      break;
  }
  // The host always leads, and path and reason are added only when non-empty. A lost connection
  // with no path reads "example.org: the connection was lost (Broken pipe)".
  std::string text = error.host + ": " + what;
  if (!error.path.empty()) text += " at \"" + error.path + "\"";
  if (!error.reason.empty()) text += " (" + error.reason + ")";
  return text;
}

std::string PublishOutcomeText(const PublishOutcome& outcome, const std::string& destination,
                               bool dry_run, int max_deletes) {
  // kDone alone falls through to the summaries below, and every other status returns its own
  // reason. max_deletes appears only in the too-many-deletions text.
  switch (outcome.status) {
    case PublishStatus::kTooManyDeletions:
      return "The publish would remove " + Files(outcome.deletions) + " from " + destination +
             ", more than the " + std::to_string(max_deletes) +
             " allowed; nothing was changed. Allow more to go on, or look at the changes first.";
    case PublishStatus::kOutputUnreadable:
      return "The site could not be published: \"" + outcome.error.path +
             "\" could not be read (" + outcome.error.reason + "); nothing more was sent.";
    case PublishStatus::kFailed:
      return "The publish to " + destination + " stopped: " + RemoteErrorText(outcome.error) +
             ". " + FilesWereSent(outcome.uploaded) + " before it; publish again to finish.";
    case PublishStatus::kCancelled:
      return "Publish cancelled! " + FilesWereSent(outcome.uploaded) + " to " + destination +
             "; publish again to finish.";
    case PublishStatus::kDone:
      break;
  }
  // A dry run reports the sizes of the planned lists, not the uploaded and removed counts, which
  // describe work actually done. Only the upload count gets a noun.
  if (dry_run)
    return "Changes to publish to " + destination + ": " +
           Files(static_cast<int>(outcome.toUpload.size())) + " to upload, " +
           std::to_string(outcome.toRemove.size()) + " to remove, " +
           std::to_string(outcome.unchanged) + " unchanged. Nothing was changed.";
  return "Published to " + destination + ": " + Files(outcome.uploaded) + " uploaded (" +
         ByteCountText(outcome.uploadedBytes) + "), " + std::to_string(outcome.removed) + " removed, " +
         std::to_string(outcome.unchanged) + " unchanged.";
}

}  // namespace bm
