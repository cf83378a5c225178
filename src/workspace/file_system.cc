#include "workspace/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include "workspace/path.h"

namespace bm {

FileError PosixError(std::string path, int error) {
  FileError failure;
  switch (error) {
    case ENOENT:
      failure.kind = FileErrorKind::kNotFound;
      break;
    case EEXIST:
      failure.kind = FileErrorKind::kExists;
      break;
    case ENOTDIR:
      failure.kind = FileErrorKind::kNotAFolder;
      break;
    case ENOSPC:
    case EDQUOT:
      failure.kind = FileErrorKind::kNoSpace;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      failure.kind = FileErrorKind::kNoPermission;
      break;
    default:
      failure.kind = FileErrorKind::kOther;
  }
  failure.path = std::move(path);
  char buffer[256];
  failure.reason = ::strerror_r(error, buffer, sizeof buffer);  // the GNU form: the text
  return failure;
}

namespace {

// Looks by the whole path, for file systems with nothing better.
class PathLooks : public FolderLooks {
 public:
  PathLooks(FileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}
  FileInfo Identify(const std::string& name, bool follow_links) override {
    return fs_.Identify(JoinPath(folder_, name), follow_links);
  }

 private:
  FileSystem& fs_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<FolderLooks> FileSystem::LookIn(const std::string& folder) {
  return std::make_unique<PathLooks>(*this, folder);
}

bool FileSystem::ForEachEntry(const std::string& dir,
                              const std::function<void(const DirEntry& entry)>& each,
                              FileError* err) {
  std::vector<DirEntry> entries;
  if (!ListDir(dir, &entries, err)) return false;
  for (const DirEntry& entry : entries) each(entry);
  return true;
}

bool FileSystem::CreateFileFrom(const std::string& path, const PieceSource& next,
                                const NewFileOptions& options, FileError* err) {
  std::string bytes;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) bytes.append(piece);
  const std::string_view whole = bytes;
  return CreateFile(path, std::span(&whole, 1), options, err);
}

bool FileSystem::CreateFileCopy(const std::string& path, const std::string& source,
                                const NewFileOptions& options, const CopyProgress& progress,
                                FileError* err) {
  const std::unique_ptr<ReadableFile> from = OpenFile(source, true, err);
  if (!from) return false;
  std::vector<char> buffer(256 * 1024);
  FileError read_error;
  bool read_failed = false;
  const bool created = CreateFileFrom(
      path,
      [&]() -> std::string_view {
        std::size_t count = 0;
        if (!from->Read(buffer.data(), buffer.size(), &count, &read_error)) {
          read_failed = true;
          return {};
        }
        if (progress && count > 0) progress(count);
        return {buffer.data(), count};
      },
      options, err);
  if (created && !read_failed) return true;
  // The source ended early: what was made of it is no copy.
  if (created) RemoveFile(path, nullptr);
  if (read_failed && err) *err = std::move(read_error);
  return false;
}

std::string FileSystem::RealPath(const std::string& path) {
  if (Stat(path).kind == FileKind::kMissing) return {};
  return LexicallyNormal(path.starts_with('/') ? path : "/" + path);
}

bool FileSystem::ReadFile(const std::string& path, std::string* contents, FileError* err) {
  const std::unique_ptr<ReadableFile> file = OpenFile(path, true, err);
  if (!file) return false;
  contents->clear();
  // Room for the whole file at once: a large file is not copied as it grows.
  contents->reserve(static_cast<std::size_t>(file->Info().size));
  char buffer[64 * 1024];
  for (;;) {
    std::size_t count = 0;
    if (!file->Read(buffer, sizeof buffer, &count, err)) return false;
    if (count == 0) return true;
    contents->append(buffer, count);
  }
}

namespace {

bool Fail(FileError* err, const std::string& path, int error) {
  if (err) *err = PosixError(path, error);
  return false;
}

// Writes all of `data` to `fd`, going on after short writes.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes the pieces one after another; small pieces are gathered so the
// file goes out in large writes.
bool WritePieces(int fd, std::span<const std::string_view> pieces) {
  if (pieces.size() == 1) return WriteAll(fd, pieces.front());
  constexpr size_t kBufferSize = 256 * 1024;
  std::string buffer;
  for (std::string_view piece : pieces) {
    if (buffer.size() + piece.size() > kBufferSize) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
    if (piece.size() >= kBufferSize) {
      if (!WriteAll(fd, piece)) return false;
    } else {
      if (buffer.empty()) buffer.reserve(kBufferSize);
      buffer.append(piece);
    }
  }
  return WriteAll(fd, buffer);
}

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  info.link = S_ISLNK(st.st_mode);
  info.kind = S_ISREG(st.st_mode)   ? FileKind::kFile
              : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                                    : FileKind::kOther;
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.mode = st.st_mode & 07777;
  info.owner = st.st_uid;
  info.group = st.st_gid;
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return info;
}

// flock on the folder itself: released by the system when the process ends,
// however it ends, so a killed run never leaves the folder held.
class PosixFolderLock : public FolderLock {
 public:
  explicit PosixFolderLock(int fd) : fd_(fd) {}
  ~PosixFolderLock() override { ::close(fd_); }

 private:
  int fd_;
};

class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixReadableFile() override { ::close(fd_); }

  FileInfo Info() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return {};
    return InfoOf(st);
  }

  bool Read(char* buffer, std::size_t size, std::size_t* count, FileError* err) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        *count = static_cast<std::size_t>(n);
        return true;
      }
      if (errno != EINTR) return Fail(err, path_, errno);
    }
  }

  bool Rewind(FileError* err) override {
    return ::lseek(fd_, 0, SEEK_SET) == 0 || Fail(err, path_, errno);
  }

 private:
  int fd_;
  std::string path_;
};

// Looks from an open folder: fstatat walks one name, not the whole path.
class PosixFolderLooks : public FolderLooks {
 public:
  explicit PosixFolderLooks(int fd) : fd_(fd) {}
  ~PosixFolderLooks() override { ::close(fd_); }

  FileInfo Identify(const std::string& name, bool follow_links) override {
    struct stat st;
    if (::fstatat(fd_, name.c_str(), &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return {};
    return InfoOf(st);
  }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(SyncFunction sync) : sync_(std::move(sync)) {}

  FileInfo Stat(const std::string& path, bool follow_links) override {
    struct stat st;
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
    FileInfo info = InfoOf(st);
    if (info.link) {
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n > 0) info.linkTarget = target.substr(0, static_cast<size_t>(n));
    }
    if (info.kind == FileKind::kFile) info.writable = ::access(path.c_str(), W_OK) == 0;
    return info;
  }

  FileInfo Identify(const std::string& path, bool follow_links) override {
    struct stat st;
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
    return InfoOf(st);
  }

  std::unique_ptr<FolderLooks> LookIn(const std::string& folder) override {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileSystem::LookIn(folder);  // every look then finds what a path finds
    return std::make_unique<PosixFolderLooks>(fd);
  }

  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, FileError* err) override {
    return ForEachEntry(
        dir, [entries](const DirEntry& entry) { entries->push_back(entry); }, err);
  }

  bool ForEachEntry(const std::string& dir, const std::function<void(const DirEntry& entry)>& each,
                    FileError* err) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Fail(err, dir, errno);
    const std::string prefix = WithTrailingSlash(dir);
    DirEntry entry;  // its room kept from entry to entry
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      entry.name.assign(name);
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st;
        if (::stat((prefix + entry.name).c_str(), &st) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        else
          type = DT_UNKNOWN;
      }
      entry.kind = type == DT_DIR ? FileKind::kDirectory
                   : type == DT_REG ? FileKind::kFile
                                    : FileKind::kOther;
      each(entry);
    }
    ::closedir(d);
    return true;
  }

  bool MakeDir(const std::string& path, FileError* err) override {
    return ::mkdir(path.c_str(), 0777) == 0 || Fail(err, path, errno);
  }

  std::unique_ptr<ReadableFile> OpenFile(const std::string& path, bool follow_links,
                                         FileError* err) override {
    // Not blocking: a pipe where a file was expected reads as empty, and
    // never holds the program.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
      Fail(err, path, errno);
      return nullptr;
    }
    return std::make_unique<PosixReadableFile>(fd, path);
  }

  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  const NewFileOptions& options, FileError* err) override {
    return CreateWith(path, options, err, [&](int fd) { return WritePieces(fd, pieces); });
  }

  bool CreateFileFrom(const std::string& path, const PieceSource& next,
                      const NewFileOptions& options, FileError* err) override {
    return CreateWith(path, options, err, [&](int fd) {
      for (std::string_view piece = next(); !piece.empty(); piece = next())
        if (!WriteAll(fd, piece)) return false;
      return true;
    });
  }

  bool CreateFileCopy(const std::string& path, const std::string& source,
                      const NewFileOptions& options, const CopyProgress& progress,
                      FileError* err) override {
    // Not blocking, as OpenFile: the caller found a file there, and a pipe
    // put in its place meanwhile must not hold the run.
    const int from = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return Fail(err, source, errno);
    int read_error = 0;
    const bool copied = CreateWith(path, options, err, [&](int to) {
      read_error = CopyBytes(from, to, progress);
      return read_error == 0;
    });
    ::close(from);
    if (!copied && read_error > 0 && err) *err = PosixError(source, read_error);
    return copied;
  }

  std::string RealPath(const std::string& path) override {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string found = real;
    ::free(real);
    return found;
  }

  bool Rename(const std::string& from, const std::string& to, FileError* err) override {
    return ::rename(from.c_str(), to.c_str()) == 0 || Fail(err, to, errno);
  }

  bool RemoveFile(const std::string& path, FileError* err) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(err, path, EISDIR);
    return ::unlink(path.c_str()) == 0 || Fail(err, path, errno);
  }

  bool Sync(const std::string& path, FileError* err) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(err, path, errno);
    struct stat st;
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    int error = sync_(fd) != 0 ? errno : 0;
    // EINVAL: a file system that has no way to flush a folder.
    if (folder && error == EINVAL) error = 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 || Fail(err, path, error);
  }

  std::size_t FilesToKeepOpen() override {
    // Room for what the rest of the program may open meanwhile (a preview's
    // connections, the window system's files), and a bound on what the
    // system keeps for a run's files.
    constexpr rlim_t kKeptForOthers = 512, kMostKept = 1 << 16;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= kKeptForOthers) return 0;
    return static_cast<std::size_t>(std::min(limit.rlim_cur - kKeptForOthers, kMostKept));
  }

  std::unique_ptr<FolderLock> LockFolder(const std::string& path, FileError* err) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      Fail(err, path, errno);
      return nullptr;
    }
    // Each open is a holder of its own, so two runs of this process exclude
    // each other as two processes do.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      Fail(err, path, errno);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFolderLock>(fd);
  }

 private:
  // Creates `path` anew, gives it the owner, group and mode asked for, and
  // has `write` put its bytes into it.
  static bool CreateWith(const std::string& path, const NewFileOptions& options, FileError* err,
                         const std::function<bool(int fd)>& write) {
    // O_EXCL also refuses a link at `path`, even one that points nowhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(err, path, errno);
    int error = 0;
    // The owner first: giving a file away clears its set-id bits. A user
    // who may not give the file away keeps it, and its group too unless
    // they belong to the one asked for.
    if (options.owner && options.group && ::fchown(fd, *options.owner, *options.group) != 0) {
      if (errno != EPERM || ::geteuid() == 0)
        error = errno;
      else if (::fchown(fd, static_cast<uid_t>(-1), *options.group) != 0 && errno != EPERM)
        error = errno;
    }
    if (error == 0 && options.mode && ::fchmod(fd, *options.mode) != 0) error = errno;
    if (error == 0 && !write(fd)) error = errno;
    struct stat st;
    if (error == 0 && options.written)
      *options.written = ::fstat(fd, &st) == 0 ? InfoOf(st) : FileInfo{};
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    ::unlink(path.c_str());
    return Fail(err, path, error);
  }

  // Copies what is left of `from` into `to`: a clone of the blocks where
  // the file system shares them, else the kernel's copy, else reads and
  // writes. 0 when done; the error number of a read of `from` (errno
  // holding it too), or -1 with errno set by a write.
  static int CopyBytes(int from, int to, const CopyProgress& progress) {
    struct stat st;
    if (::fstat(from, &st) == 0 && ::ioctl(to, FICLONE, from) == 0) {
      if (progress && st.st_size > 0) progress(static_cast<std::uint64_t>(st.st_size));
      return 0;
    }
    // A part at a time, so the progress moves through a large file.
    constexpr std::size_t kPart = 16 << 20;
    for (;;) {
      const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kPart, 0);
      if (n > 0) {
        if (progress) progress(static_cast<std::uint64_t>(n));
        continue;
      }
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      // Between file systems that cannot, or a kernel without it: the
      // plain copy below, from where this one stopped.
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
      return -1;
    }
    std::vector<char> buffer(256 * 1024);
    for (;;) {
      const ssize_t n = ::read(from, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return -1;
      if (progress) progress(static_cast<std::uint64_t>(n));
    }
  }

  SyncFunction sync_;
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs(::fsync);
  return fs;
}

void RaiseOpenFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, rlim_t{1} << 16);
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = wanted;
  ::setrlimit(RLIMIT_NOFILE, &limit);  // a refusal leaves the limit as it was
}

std::unique_ptr<FileSystem> RealFileSystemSyncingWith(SyncFunction sync) {
  return std::make_unique<PosixFileSystem>(std::move(sync));
}

}  // namespace bm
