#include "workspace/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <random>

#include "workspace/path.h"

namespace bm {
namespace {

constexpr std::string_view kTempPrefix = ".brindlemark-";
constexpr std::string_view kTempSuffix = ".tmp";
// More links in a row than the system itself follows.
constexpr int kMostLinks = 40;

// The one form of a temporary file's name: hidden, "brindlemark-", a
// 64-bit number in decimal as std::to_string writes it (no sign, no
// leading zero), ".tmp". IsTemporaryFileName accepts exactly these names.
std::string TempName(std::uint64_t number) {
  return std::string(kTempPrefix) + std::to_string(number) + std::string(kTempSuffix);
}

// A name beside `path` that no other writer picks: runs on several
// threads, or two programs writing into one folder, each draw their own.
std::string TempPathBeside(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return JoinPath(FolderOf(path), TempName(random()));
}

std::uint64_t TotalSize(std::span<const std::string_view> pieces) {
  std::uint64_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  return size;
}

// Whether the rest of `file` holds exactly the pieces; reads a buffer at a
// time, so a large file is never held whole.
bool SameBytes(ReadableFile& file, std::span<const std::string_view> pieces) {
  char buffer[64 * 1024];
  std::size_t piece = 0, offset = 0;  // where the comparison stands
  const auto skip_ended = [&] {
    while (piece < pieces.size() && offset == pieces[piece].size()) {
      ++piece;
      offset = 0;
    }
  };
  for (;;) {
    std::size_t count = 0;
    if (!file.Read(buffer, sizeof buffer, &count, nullptr)) return false;
    if (count == 0) break;
    std::string_view got(buffer, count);
    while (!got.empty()) {
      skip_ended();
      if (piece == pieces.size()) return false;  // longer than expected
      const std::size_t take = std::min(got.size(), pieces[piece].size() - offset);
      if (got.substr(0, take) != pieces[piece].substr(offset, take)) return false;
      got.remove_prefix(take);
      offset += take;
    }
  }
  skip_ended();
  return piece == pieces.size();
}

// What is at *path itself; a link that leads to something is followed to
// the file at its end, and *path moved there: the temporary
// file then goes beside that file, so the rename stays in one folder.
// Links among the folders on the way need no following: the folder is the
// same whichever way it is reached. A link to nothing stays, to be replaced
// itself.
FileInfo LookAt(FileSystem& fs, std::string* path) {
  FileInfo info = fs.Stat(*path, false);
  if (!info.link || fs.Stat(*path).kind == FileKind::kMissing) return info;
  for (int hops = 0; info.link && hops < kMostLinks; ++hops) {
    *path = info.linkTarget.starts_with(kPathSeparator)
                ? info.linkTarget
                : JoinPath(FolderOf(*path), info.linkTarget);
    info = fs.Stat(*path, false);
  }
  return info;
}

}  // namespace

bool IsTemporaryFileName(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(kTempSuffix))
    return false;
  const std::string_view digits =
      name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Written back, the number must give the very name: that turns away
  // leading zeros, and whatever else parses but was never made.
  return error == std::errc() && end == digits.data() + digits.size() &&
         name == TempName(number);
}

bool WriteNewFile(FileSystem& fs, const std::string& path,
                  std::span<const std::string_view> pieces, bool durable, FileError* err,
                  FileInfo* written) {
  NewFileOptions options;
  options.written = written;
  if (!fs.CreateFile(path, pieces, options, err)) return false;
  if (!durable) return true;
  if (!fs.Sync(path, err)) {
    fs.RemoveFile(path, nullptr);
    return false;
  }
  return fs.Sync(FolderOf(path), err);
}

bool ReplaceFile(FileSystem& fs, const std::string& path,
                 std::span<const std::string_view> pieces, ReplacePolicy policy,
                 FileWrite* done, FileError* err, bool may_exist, FileInfo* written) {
  const bool page = policy == ReplacePolicy::kSitePage;
  const bool durable = policy == ReplacePolicy::kSavedDocument;
  FileError error;
  const auto fail = [&](FileError failure) {
    if (err) {
      *err = std::move(failure);
      err->path = path;
    }
    return false;
  };

  // Creating never replaces anything, so trying it first is safe.
  if (!may_exist) {
    if (WriteNewFile(fs, path, pieces, durable, &error, written)) {
      *done = FileWrite::kCreated;
      return true;
    }
    if (error.kind != FileErrorKind::kExists) return fail(error);
  }

  std::string target = path;
  FileInfo old;
  bool same = false;
  if (page) {
    // Opening first answers a missing page in one call and compares an
    // unchanged one in four, as many as writing it would take.
    if (const std::unique_ptr<ReadableFile> file = fs.OpenFile(target, false, &error)) {
      old = file->Info();
      same = old.kind == FileKind::kFile && old.size == TotalSize(pieces) &&
             SameBytes(*file, pieces);
    } else if (error.kind != FileErrorKind::kNotFound) {
      old = fs.Stat(target, false);  // a link, or a file that cannot be read
    }
  } else {
    old = LookAt(fs, &target);
  }

  if (old.kind == FileKind::kMissing) {
    // Nobody can be reading a file that is not there yet.
    if (!WriteNewFile(fs, target, pieces, durable, &error, written)) return fail(error);
    *done = FileWrite::kCreated;
    return true;
  }
  if (old.kind == FileKind::kDirectory) return fail(PosixError(path, EISDIR));
  const bool file = old.kind == FileKind::kFile && !old.link;
  if (file && same) {
    if (written) *written = old;
    *done = FileWrite::kUnchanged;
    return true;
  }
  // Renaming over a file needs only the folder's permission; a file the
  // user may not write is refused, as writing it in place would be. An
  // open file does not tell that, a look at the path does.
  if (file && !(page ? fs.Stat(target, false) : old).writable)
    return fail(PosixError(path, EACCES));

  NewFileOptions options;
  // The rename keeps the temporary file's size and time.
  options.written = written;
  if (file) {
    options.mode = old.mode;
    options.owner = old.owner;
    options.group = old.group;
  }
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = TempPathBeside(target);
    if (fs.CreateFile(temp, pieces, options, &error)) break;
    // Another writer's temporary file of the same name: draw again.
    if (attempt < 3 && error.kind == FileErrorKind::kExists) continue;
    return fail(error);
  }
  if ((durable && !fs.Sync(temp, &error)) || !fs.Rename(temp, target, &error)) {
    fs.RemoveFile(temp, nullptr);
    return fail(error);
  }
  *done = old.link ? FileWrite::kReplacedLink : FileWrite::kReplaced;
  // The rename is a change of the folder, which the disk may still lack:
  // without flushing it, a power cut right after a save could bring the old
  // file back.
  if (durable && !fs.Sync(FolderOf(target), &error)) return fail(error);
  return true;
}

bool ReplaceFileFrom(FileSystem& fs, const std::string& path, const PieceSource& next,
                     FileError* err) {
  // The pieces can be taken once only, so a name another writer drew too
  // (one chance in 2^64) fails rather than being drawn again.
  FileError error;
  const std::string temp = TempPathBeside(path);
  // A file that cannot be created whole is removed by CreateFileFrom.
  if (fs.CreateFileFrom(temp, next, {}, &error)) {
    if (fs.Rename(temp, path, &error)) return true;
    fs.RemoveFile(temp, nullptr);
  }
  if (err) {
    *err = std::move(error);
    err->path = path;
  }
  return false;
}

bool ReplaceFileWithCopy(FileSystem& fs, const std::string& path, const std::string& source,
                         const CopyProgress& progress, FileWrite* done, FileError* err,
                         bool may_exist, FileInfo* written) {
  NewFileOptions options;
  options.written = written;
  FileError error;
  if (!may_exist) {
    if (fs.CreateFileCopy(path, source, options, progress, &error)) {
      if (done) *done = FileWrite::kCreated;
      return true;
    }
    if (error.kind != FileErrorKind::kExists) {
      if (err) *err = std::move(error);
      return false;
    }
  }
  const std::string temp = TempPathBeside(path);
  if (fs.CreateFileCopy(temp, source, options, progress, &error)) {
    if (fs.Rename(temp, path, &error)) {
      if (done) *done = FileWrite::kReplaced;
      return true;
    }
    fs.RemoveFile(temp, nullptr);
  }
  // A temporary file's trouble is the file's: it is what the caller asked for.
  if (error.path == temp) error.path = path;
  if (err) *err = std::move(error);
  return false;
}

}  // namespace bm
