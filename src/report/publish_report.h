// A publish's outcome in words, for the command and the windows alike.
#ifndef BRINDLEMARK_REPORT_PUBLISH_REPORT_H_
#define BRINDLEMARK_REPORT_PUBLISH_REPORT_H_

#include <string>

#include "publish/publisher.h"

namespace bm {

/// What a failed remote operation means, naming the server (or folder)
/// and the reason: "example.org: the connection was lost (Broken pipe)".
std::string RemoteErrorText(const RemoteError& error);

/// The summary of a publish to `destination` (as DestinationText gives
/// it): "Published to …: 3 files uploaded (12.5 KB), 1 removed, 120
/// unchanged.", what a dry run would do, or why it stopped.
std::string PublishOutcomeText(const PublishOutcome& outcome, const std::string& destination,
                               bool dry_run, int max_deletes);

/// The line that says a publish to `destination` has reached `phase`:
/// "comparing the site's 120 files (1.2 MB) with example.org's".
std::string PublishPhaseText(PublishPhase phase, int files, std::uint64_t bytes,
                             const std::string& destination);

/// A number of bytes as a person reads it: "950 bytes", "12.5 KB", "3.1 MB".
std::string ByteCountText(std::uint64_t bytes);

}  // namespace bm

#endif  // BRINDLEMARK_REPORT_PUBLISH_REPORT_H_
