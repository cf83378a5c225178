#include "publish/open_remote.h"

#include <cstdio>

#include "publish/folder_remote.h"
#include "publish/ftp_remote.h"
#include "publish/manifest.h"
#include "publish/sftp_remote.h"
#include "workspace/path.h"

namespace bm {

std::unique_ptr<Remote> OpenRemote(FileSystem& fs, const Destination& destination,
                                   const RemoteAsk& ask, std::string* why) {
  if (destination.kind == DestinationKind::kFolder)
    return std::make_unique<FolderRemote>(fs, destination.path);
  if (destination.kind == DestinationKind::kSftp) {
    SftpOptions options;
    options.password = ask.password;
    options.trustNewKey = ask.trustNewKey;
    return std::make_unique<SftpRemote>(destination, std::move(options));
  }
  if (destination.kind == DestinationKind::kFtp || destination.kind == DestinationKind::kFtps) {
    FtpOptions options;
    options.password = ask.password;  // none: ~/.netrc may give it
    return std::make_unique<FtpRemote>(destination, std::move(options));
  }
  if (why) *why = "no way to publish there is known";
  return nullptr;
}

std::string ManifestCachePath(const std::string& record_folder, const std::string& destination) {
  if (record_folder.empty()) return {};
  ContentHasher hasher;
  hasher.Add(destination);
  char name[40];
  std::snprintf(name, sizeof name, "published-%016llx",
                static_cast<unsigned long long>(hasher.Finish()));
  return JoinPath(record_folder, name);
}

}  // namespace bm
