/*
 * Checks the publish texts against whole expected sentences. One table covers each publish status,
 * with the dry-run flag and a deletion limit of 256, and a second test covers byte counts at the
 * singular, at the unit boundary and in gigabytes.
 */
#include "report/publish_report.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(PublishReportTest, EveryOutcomeInWords) {
  PublishOutcome done;
  done.uploaded = 3;
  done.uploadedBytes = 12'500;
  done.removed = 1;
  done.unchanged = 120;
  // The dry run copies done, so its 120 unchanged carries over while its 3 uploaded is ignored.
  // The expected text counts the 2 names in toUpload instead.
  PublishOutcome dry = done;
  dry.toUpload = {"a.html", "index.html"};
  dry.toRemove = {"old.html"};
  PublishOutcome too_many;
  too_many.status = PublishStatus::kTooManyDeletions;
  too_many.deletions = 300;
  PublishOutcome failed;
  failed.status = PublishStatus::kFailed;
  failed.uploaded = 1;
  // No path is given, so the expected text has no "at" part, and the single upload checks the
  // singular "was".
  failed.error = {RemoteErrorKind::kConnectionLost, "example.org", "Broken pipe"};
  PublishOutcome cancelled;
  cancelled.status = PublishStatus::kCancelled;
  cancelled.uploaded = 2;
  const struct {
    PublishOutcome outcome;
    bool dry;
    const char* text;
  } cases[] = {
      {done, false,
       "Published to sftp://me@example.org/www: 3 files uploaded (12.5 KB), 1 removed, 120 "
       "unchanged."},
      {dry, true,
       "Changes to publish to sftp://me@example.org/www: 2 files to upload, 1 to remove, 120 "
       "unchanged. Nothing was changed."},
      {too_many, false,
       "The publish would remove 300 files from sftp://me@example.org/www, more than the 256 "
       "allowed; nothing was changed. Allow more to go on, or look at the changes first."},
      {failed, false,
       "The publish to sftp://me@example.org/www stopped: example.org: the connection was lost "
       "(Broken pipe). 1 file was sent before it; publish again to finish."},
      {cancelled, false,
       "Publish cancelled! 2 files were sent to sftp://me@example.org/www; publish again to "
       "finish."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PublishOutcomeText(c.outcome, "sftp://me@example.org/www", c.dry, 256), c.text);
}

TEST(PublishReportTest, ByteCounts) {
  EXPECT_EQ(ByteCountText(1), "1 byte");
  EXPECT_EQ(ByteCountText(950), "950 bytes");
  EXPECT_EQ(ByteCountText(12'500), "12.5 KB");
  // 999,999 bytes must read "1.0 MB", not "1000.0 KB". This is the case the 999.95 bound exists
  // for.
  EXPECT_EQ(ByteCountText(999'999), "1.0 MB");
  EXPECT_EQ(ByteCountText(3'100'000'000ULL), "3.1 GB");
}

}  // namespace
}  // namespace bm
