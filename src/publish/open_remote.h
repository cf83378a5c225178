// The Remote a destination is reached through, for the command and the
// window alike.
#ifndef BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_
#define BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_

#include <memory>
#include <string>

#include "publish/destination.h"
#include "publish/remote.h"
#include "workspace/file_system.h"

namespace bm {

/// The Remote of `destination`, or nothing with *why in words when this
/// kind of destination cannot be reached by this version.
std::unique_ptr<Remote> OpenRemote(FileSystem& fs, const Destination& destination,
                                   std::string* why);

/// Where this computer keeps its copy of the manifest of the destination
/// named `destination` (DestinationText), beside the build records in
/// `record_folder`; empty when there is no such folder.
std::string ManifestCachePath(const std::string& record_folder, const std::string& destination);

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_OPEN_REMOTE_H_
