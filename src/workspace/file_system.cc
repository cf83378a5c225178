#include "workspace/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>

namespace bm {
namespace {

bool Fail(std::string* err, int error) {
  if (err) *err = std::strerror(error);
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

std::uint64_t TotalSize(std::span<const std::string_view> pieces) {
  std::uint64_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  return size;
}

// Whether the rest of the file `fd` holds exactly the pieces; reads a
// buffer at a time.
bool SameBytes(int fd, std::span<const std::string_view> pieces) {
  char buffer[64 * 1024];
  std::size_t piece = 0, offset = 0;  // where the comparison stands
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    std::string_view got(buffer, static_cast<std::size_t>(n));
    while (!got.empty()) {
      while (piece < pieces.size() && offset == pieces[piece].size()) {
        ++piece;
        offset = 0;
      }
      if (piece == pieces.size()) return false;  // longer than expected
      const std::size_t take = std::min(got.size(), pieces[piece].size() - offset);
      if (got.substr(0, take) != pieces[piece].substr(offset, take)) return false;
      got.remove_prefix(take);
      offset += take;
    }
  }
  while (piece < pieces.size() && offset == pieces[piece].size()) {
    ++piece;
    offset = 0;
  }
  return piece == pieces.size();
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates or truncates `path`, lets `write` fill it (false, with errno set,
// when a write fails) and closes it; false with *err on the first failure.
template <typename Write>
bool CreateAndWrite(const std::string& path, Write write, std::string* err) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(err, errno);
  int error = write(fd) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0 || Fail(err, error);
}

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(SyncFunction sync) : sync_(std::move(sync)) {}

  Kind Stat(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Kind::kMissing;
    if (S_ISREG(st.st_mode)) return Kind::kFile;
    if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
    return Kind::kOther;
  }

  bool Attributes(const std::string& path, unsigned* attributes) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    unsigned v = 0;
    if (S_ISLNK(st.st_mode)) v |= kAttrReparsePoint;
    if (S_ISDIR(st.st_mode)) v |= kAttrDirectory;
    if (S_ISREG(st.st_mode)) v |= kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) v |= kAttrReadOnly;
    const size_t slash = path.rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (!name.empty() && name[0] == '.') v |= kAttrHidden;
    *attributes = v;
    return true;
  }

  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries,
               std::string* err) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Fail(err, errno);
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = std::string(name);
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st;
        if (::stat((prefix + entry.name).c_str(), &st) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        else
          type = DT_UNKNOWN;
      }
      entry.is_directory = type == DT_DIR;
      entry.is_file = type == DT_REG;
      entries->push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
  }

  bool MakeDir(const std::string& path) override { return ::mkdir(path.c_str(), 0777) == 0; }

  bool ReadFile(const std::string& path, std::string* contents, std::string* err) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(err, errno);
    // No fstat first: reading a folder fails by itself (EISDIR), and a run
    // that reads many small files feels every extra call.
    contents->clear();
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        return Fail(err, error);
      }
      contents->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
  }

  bool WriteFile(const std::string& path, std::string_view contents, std::string* err) override {
    return CreateAndWrite(path, [contents](int fd) { return WriteAll(fd, contents); }, err);
  }

  bool WriteFilePieces(const std::string& path, std::span<const std::string_view> pieces,
                       std::string* err) override {
    return CreateAndWrite(path, [pieces](int fd) { return WritePieces(fd, pieces); }, err);
  }

  bool ReplaceFile(const std::string& link_or_path, std::string_view contents,
                   std::string* err) override {
    // An existing file is replaced where it really is: a link keeps pointing
    // at it. A file the user may not write is refused, as writing it in
    // place would be; renaming over it would need only the folder's permission.
    std::string path = link_or_path;
    if (char* real = ::realpath(link_or_path.c_str(), nullptr)) {
      path = real;
      std::free(real);
      if (::access(path.c_str(), W_OK) != 0) return Fail(err, errno);
    }
    // The temporary file sits in the same folder, so the rename cannot cross
    // file systems and is atomic.
    std::random_device random;
    const std::string temp = DirectoryOf(path) + "/.brindlemark-" + std::to_string(random()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(err, errno);
    int error = 0;
    if (!WriteAll(fd, contents) || sync_(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // Keep the permissions of the file being replaced.
    struct stat old;
    if (error == 0 && ::stat(path.c_str(), &old) == 0) ::chmod(temp.c_str(), old.st_mode & 07777);
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(temp.c_str());
      return Fail(err, error);
    }
    // The rename is a change of the folder, which the disk may still lack:
    // without flushing it, a power cut right after a save could bring the
    // old file back.
    return SyncFolder(DirectoryOf(path), err);
  }

  Entry Inspect(const std::string& path,
                const std::span<const std::string_view>* expected) override {
    // Opening first answers a missing file in one call and compares an
    // unchanged page in four, as many as writing it would take.
    Entry entry;
    struct stat st;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || ::lstat(path.c_str(), &st) != 0) return entry;
    } else if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return entry;
    }
    entry.link = S_ISLNK(st.st_mode);
    entry.kind = S_ISREG(st.st_mode)   ? Kind::kFile
                 : S_ISDIR(st.st_mode) ? Kind::kDirectory
                                       : Kind::kOther;
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.mode = st.st_mode & 07777;
    if (fd >= 0 && expected && entry.kind == Kind::kFile && entry.size == TotalSize(*expected))
      entry.same = SameBytes(fd, *expected);
    if (fd >= 0) ::close(fd);
    if (!entry.same) entry.writable = !entry.link && ::access(path.c_str(), W_OK) == 0;
    return entry;
  }

  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  std::optional<unsigned> mode, std::string* err) override {
    // O_EXCL also refuses a link at `path`, even one that points nowhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(err, errno);
    int error = 0;
    if (mode && ::fchmod(fd, *mode) != 0) error = errno;
    if (error == 0 && !WritePieces(fd, pieces)) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    ::unlink(path.c_str());
    return Fail(err, error);
  }

  bool Rename(const std::string& from, const std::string& to, std::string* err) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(err, errno);
    return true;
  }

  bool RemoveFile(const std::string& path, std::string* err) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(err, EISDIR);
    if (::unlink(path.c_str()) != 0) return Fail(err, errno);
    return true;
  }

 private:
  bool SyncFolder(const std::string& folder, std::string* err) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(err, errno);
    // EINVAL: a file system that has no way to flush a folder.
    int error = (sync_(fd) != 0 && errno != EINVAL) ? errno : 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 || Fail(err, error);
  }

  SyncFunction sync_;
};

}  // namespace

bool FileSystem::WriteFilePieces(const std::string& path,
                                 std::span<const std::string_view> pieces, std::string* err) {
  std::string contents;
  for (std::string_view piece : pieces) contents.append(piece);
  return WriteFile(path, contents, err);
}

FileSystem& RealFileSystem() {
  static PosixFileSystem fs(::fsync);
  return fs;
}

std::unique_ptr<FileSystem> RealFileSystemSyncingWith(SyncFunction sync) {
  return std::make_unique<PosixFileSystem>(std::move(sync));
}

}  // namespace bm
