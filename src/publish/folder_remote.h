// A destination that is a folder of this computer, or one mounted on it
// (a network share, a removable disk): publishing there is copying, in the
// same order and with the same care as to a server.
#ifndef BRINDLEMARK_PUBLISH_FOLDER_REMOTE_H_
#define BRINDLEMARK_PUBLISH_FOLDER_REMOTE_H_

#include <string>

#include "publish/remote.h"

namespace bm {

class FolderRemote final : public Remote {
 public:
  /// The site goes into `folder` (made when missing), through `fs`.
  FolderRemote(FileSystem& fs, std::string folder);

  bool List(std::vector<RemoteFile>* files, RemoteError* err) override;
  bool Read(const std::string& name, std::string* bytes, RemoteError* err) override;
  bool Write(const std::string& name, const PieceSource& next, RemoteError* err) override;
  bool Rename(const std::string& from, const std::string& to, RemoteError* err) override;
  bool Remove(const std::string& name, RemoteError* err) override;

 private:
  std::string PathOf(const std::string& name) const;
  bool Fail(const FileError& error, RemoteError* err) const;
  void ListFolder(const std::string& path, const std::string& prefix,
                  std::vector<RemoteFile>* files);

  FileSystem& fs_;
  const std::string folder_;
};

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_FOLDER_REMOTE_H_
