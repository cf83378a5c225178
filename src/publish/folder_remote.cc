#include "publish/folder_remote.h"

#include "workspace/app_location.h"
#include "workspace/path.h"

namespace bm {

FolderRemote::FolderRemote(FileSystem& fs, std::string folder)
    : fs_(fs), folder_(std::move(folder)) {}

std::string FolderRemote::PathOf(const std::string& name) const { return JoinPath(folder_, name); }

bool FolderRemote::Fail(const FileError& error, RemoteError* err) const {
  if (!err) return false;
  err->host = folder_;
  err->reason = error.reason;
  err->path = error.path;
  switch (error.kind) {
    case FileErrorKind::kNotFound:
      err->kind = RemoteErrorKind::kNotFound;
      break;
    case FileErrorKind::kNoSpace:
      err->kind = RemoteErrorKind::kDiskFull;
      break;
    case FileErrorKind::kNoPermission:
      err->kind = RemoteErrorKind::kPermissionDenied;
      break;
    default:
      err->kind = RemoteErrorKind::kOther;
  }
  return false;
}

void FolderRemote::ListFolder(const std::string& path, const std::string& prefix,
                              std::vector<RemoteFile>* files) {
  std::vector<DirEntry> entries;
  if (!fs_.ListDir(path, &entries, nullptr)) return;
  for (const DirEntry& entry : entries) {
    const std::string entry_path = JoinPath(path, entry.name);
    // Links are the folder owner's, never followed.
    const FileInfo info = fs_.Identify(entry_path, false);
    if (info.kind == FileKind::kDirectory) {
      ListFolder(entry_path, prefix + entry.name + "/", files);
    } else if (info.kind == FileKind::kFile) {
      files->push_back({prefix + entry.name, info.size, info.mtimeNs});
    }
  }
}

bool FolderRemote::List(std::vector<RemoteFile>* files, RemoteError* err) {
  files->clear();
  const FileInfo folder = fs_.Stat(folder_);
  if (folder.kind == FileKind::kMissing) return true;
  if (folder.kind != FileKind::kDirectory)
    return Fail({FileErrorKind::kNotAFolder, folder_, "Not a directory"}, err);
  ListFolder(folder_, "", files);
  return true;
}

bool FolderRemote::Read(const std::string& name, std::string* bytes, RemoteError* err) {
  FileError error;
  return fs_.ReadFile(PathOf(name), bytes, &error) || Fail(error, err);
}

bool FolderRemote::Write(const std::string& name, const PieceSource& next, RemoteError* err) {
  FileError error;
  const std::string path = PathOf(name);
  if (!MakeFolders(fs_, FolderOf(path), &error)) return Fail(error, err);
  fs_.RemoveFile(path, nullptr);  // a temporary file an earlier publish left
  return fs_.CreateFileFrom(path, next, {}, &error) || Fail(error, err);
}

bool FolderRemote::Rename(const std::string& from, const std::string& to, RemoteError* err) {
  FileError error;
  return fs_.Rename(PathOf(from), PathOf(to), &error) || Fail(error, err);
}

bool FolderRemote::Remove(const std::string& name, RemoteError* err) {
  FileError error;
  return fs_.RemoveFile(PathOf(name), &error) || Fail(error, err);
}

}  // namespace bm
