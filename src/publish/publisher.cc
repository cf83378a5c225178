#include "publish/publisher.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "workspace/app_location.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

constexpr std::string_view kUploadPrefix = ".brindlemark-upload-";
// Files sent between two writes of the manifest.
constexpr int kBatch = 32;

// One file of the output folder.
struct LocalFile {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
};

// What one read of a file of the site asks for.
constexpr std::size_t kReadBytes = 256 * 1024;

// Reads the file at `path` a part at a time, through `buffer`, into
// `each`; false with *err.
bool ReadParts(FileSystem& fs, const std::string& path, std::vector<char>& buffer,
               const std::function<void(std::string_view)>& each, FileError* err) {
  const std::unique_ptr<ReadableFile> file = fs.OpenFile(path, true, err);
  if (!file) return false;
  for (;;) {
    std::size_t count = 0;
    if (!file->Read(buffer.data(), buffer.size(), &count, err)) return false;
    if (count == 0) return true;
    each(std::string_view(buffer.data(), count));
  }
}

// The files of the output folder with their hashes, links followed; the
// program's own temporary files are none of the site's.
bool ScanOutput(FileSystem& fs, const std::string& folder, const std::string& prefix,
                std::vector<char>& buffer, std::vector<LocalFile>* files, FileError* err) {
  std::vector<DirEntry> entries;
  if (!fs.ListDir(folder, &entries, err)) return false;
  for (const DirEntry& entry : entries) {
    if (IsTemporaryFileName(entry.name) || IsUploadTemporaryName(entry.name) ||
        (prefix.empty() && entry.name == kManifestName))
      continue;
    const std::string path = JoinPath(folder, entry.name);
    if (entry.kind == FileKind::kDirectory) {
      if (!ScanOutput(fs, path, prefix + entry.name + "/", buffer, files, err)) return false;
    } else if (entry.kind == FileKind::kFile) {
      LocalFile file{prefix + entry.name};
      ContentHasher hasher;
      if (!ReadParts(fs, path, buffer, [&](std::string_view part) {
            hasher.Add(part);
            file.size += part.size();
          }, err))
        return false;
      file.hash = hasher.Finish();
      files->push_back(std::move(file));
    }
  }
  return true;
}

// Which files go first: those pages link to (pictures, styles, anything in
// a folder), then the article pages, then the index page, the feed and the
// sitemap, which link to the pages.
int StageOf(std::string_view name, std::string_view index_name) {
  if (name == index_name || name == "feed.xml" ||
      (name.starts_with("sitemap") && name.ends_with(".xml") &&
       name.find('/') == std::string_view::npos))
    return 2;
  const std::string_view extension = index_name.substr(index_name.find('.') + 1);
  const std::size_t dot = name.rfind('.');
  if (name.find('/') == std::string_view::npos && dot != std::string_view::npos &&
      name.substr(dot + 1) == extension)
    return 1;
  return 0;
}

class Publication {
 public:
  Publication(FileSystem& fs, const std::string& output_folder, std::string_view index_name,
              Remote& remote, const PublishOptions& options)
      : fs_(fs),
        output_folder_(output_folder),
        index_name_(index_name),
        remote_(remote),
        options_(options),
        random_(std::random_device{}()) {}

  PublishOutcome Run() {
    FileError local_error;
    std::vector<LocalFile> local;
    Enter(PublishPhase::kReadingSite, 0, 0);
    if (!ScanOutput(fs_, output_folder_, "", buffer_, &local, &local_error)) {
      outcome_.status = PublishStatus::kOutputUnreadable;
      outcome_.error = {RemoteErrorKind::kOther, output_folder_, local_error.reason,
                        local_error.path};
      return outcome_;
    }
    std::ranges::sort(local, {}, &LocalFile::name);
    std::uint64_t site_bytes = 0;
    for (const LocalFile& file : local) site_bytes += file.size;
    Enter(PublishPhase::kComparing, static_cast<int>(local.size()), site_bytes);
    if (!TakeManifest() || !remote_.List(&listed_, &outcome_.error)) return Failed();
    std::map<std::string, RemoteFile, std::less<>> there;
    for (RemoteFile& file : listed_) there.emplace(file.name, std::move(file));
    for (const auto& [name, file] : there) present_.insert(name);

    // What to send: each file the server lacks, or holds otherwise than
    // the manifest says it was left (changed or removed by hand).
    std::vector<LocalFile> uploads;
    std::vector<std::string> strays;
    for (const auto& [name, file] : there)
      if (IsUploadTemporaryName(FileNameOf(name))) strays.push_back(name);
    for (const LocalFile& file : local) {
      const PublishedFile* published = manifest_.Find(file.name);
      const auto remote = there.find(file.name);
      const bool same =
          published && published->hash == file.hash && published->size == file.size &&
          remote != there.end() && remote->second.size == file.size &&
          (published->remoteTime == 0 || remote->second.time == published->remoteTime);
      if (same)
        ++outcome_.unchanged;
      else
        uploads.push_back(file);
    }
    std::ranges::stable_sort(uploads, [&](const LocalFile& a, const LocalFile& b) {
      return StageOf(a.name, index_name_) < StageOf(b.name, index_name_);
    });
    // What to remove: what a publish put there and the site no longer has.
    std::vector<std::string> removals;
    for (const PublishedFile& file : manifest_.files) {
      if (std::ranges::binary_search(local, file.name, {}, &LocalFile::name)) continue;
      if (there.contains(file.name)) removals.push_back(file.name);
    }
    for (const LocalFile& file : uploads) outcome_.toUpload.push_back(file.name);
    outcome_.toRemove = removals;
    outcome_.deletions = static_cast<int>(removals.size());
    if (options_.maxDeletes >= 0 && outcome_.deletions > options_.maxDeletes) {
      outcome_.status = PublishStatus::kTooManyDeletions;
      return outcome_;
    }
    if (options_.dryRun) return outcome_;

    for (const std::string& stray : strays)
      if (remote_.Remove(stray, nullptr)) ++outcome_.straysRemoved;
    // Files gone from the manifest's view are forgotten.
    std::erase_if(manifest_.files, [&](const PublishedFile& file) {
      return !there.contains(file.name) &&
             !std::ranges::binary_search(local, file.name, {}, &LocalFile::name);
    });
    if (!uploads.empty()) {
      std::uint64_t bytes = 0;
      for (const LocalFile& file : uploads) bytes += file.size;
      Enter(PublishPhase::kSending, static_cast<int>(uploads.size()), bytes);
    }
    if (!Send(uploads)) return outcome_;
    if (!removals.empty()) Enter(PublishPhase::kRemoving, static_cast<int>(removals.size()), 0);
    if (!RemoveAll(removals)) return outcome_;
    // The server's times of what was sent, so a later change by hand shows.
    std::vector<std::string> timeless;
    for (const PublishedFile& file : manifest_.files)
      if (file.remoteTime == 0) timeless.push_back(file.name);
    if (outcome_.uploaded > 0 && remote_.Look(timeless, &listed_, nullptr)) {
      for (const RemoteFile& file : listed_)
        if (const PublishedFile* published = manifest_.Find(file.name);
            published && published->remoteTime == 0 && published->size == file.size) {
          PublishedFile known = *published;
          known.remoteTime = file.time;
          manifest_.Put(std::move(known));
        }
    }
    if (!KeepManifest()) return Failed();
    return outcome_;
  }

 private:
  PublishOutcome& Failed() {
    outcome_.status = PublishStatus::kFailed;
    return outcome_;
  }

  void Enter(PublishPhase phase, int files, std::uint64_t bytes) const {
    if (options_.phase) options_.phase(phase, files, bytes);
  }

  bool Cancelled() const { return options_.cancel && options_.cancel->load(); }

  std::string TemporaryNameFor(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string folder(slash == std::string_view::npos ? "" : name.substr(0, slash + 1));
    return folder + std::string(kUploadPrefix) + std::to_string(random_()) + ".tmp";
  }

  // The server's manifest, or this computer's copy when the server's
  // cannot be read, or none.
  bool TakeManifest() {
    std::string bytes;
    RemoteError error;
    if (remote_.Read(std::string(kManifestName), &bytes, &error)) {
      if (std::optional<Manifest> read = ParseManifest(bytes)) {
        manifest_ = std::move(*read);
        return true;
      }
      outcome_.manifestUnreadable = true;
    } else if (error.kind != RemoteErrorKind::kNotFound) {
      outcome_.error = std::move(error);
      return false;
    }
    if (!options_.cachePath.empty() && fs_.ReadFile(options_.cachePath, &bytes, nullptr))
      if (std::optional<Manifest> read = ParseManifest(bytes)) manifest_ = std::move(*read);
    return true;
  }

  // Puts the file whose bytes `next` gives at `name`, through a temporary
  // name renamed into place.
  bool Put(const std::string& name, const PieceSource& next) {
    const std::string temporary = TemporaryNameFor(name);
    if (!remote_.Write(temporary, next, &outcome_.error)) {
      remote_.Remove(temporary, nullptr);
      return false;
    }
    RemoteError error;
    if (outcome_.renameOverRefused && present_.contains(name)) {
      // The server said once that it renames onto no file: the old one
      // goes first, without asking again.
      if (ReplaceByRemoving(temporary, name, &error)) return true;
    } else if (remote_.Rename(temporary, name, &error)) {
      present_.insert(name);
      return true;
    } else if (error.kind == RemoteErrorKind::kExists) {
      // A server that renames onto no file: the old one goes first, for
      // the moment between the two steps.
      outcome_.renameOverRefused = true;
      if (ReplaceByRemoving(temporary, name, &error)) return true;
    }
    outcome_.error = std::move(error);
    remote_.Remove(temporary, nullptr);
    return false;
  }

  // Removes `name`, if it is still there, and renames `temporary` to it.
  bool ReplaceByRemoving(const std::string& temporary, const std::string& name,
                         RemoteError* error) {
    if (!remote_.Remove(name, error) && error->kind != RemoteErrorKind::kNotFound) return false;
    if (!remote_.Rename(temporary, name, error)) return false;
    present_.insert(name);
    return true;
  }

  bool KeepManifest() {
    const std::string bytes = SerializeManifest(manifest_);
    bool given = false;
    if (!Put(std::string(kManifestName), [&]() -> std::string_view {
          if (given) return {};
          given = true;
          return bytes;
        }))
      return false;
    if (!options_.cachePath.empty()) {
      const std::string_view piece = bytes;
      FileWrite done;
      if (MakeFolders(fs_, FolderOf(options_.cachePath)))
        ReplaceFile(fs_, options_.cachePath, std::span(&piece, 1), ReplacePolicy::kSitePage, &done,
                    nullptr);
    }
    return true;
  }

  bool Send(const std::vector<LocalFile>& uploads) {
    PublishProgress progress;
    progress.files = static_cast<int>(uploads.size());
    for (const LocalFile& file : uploads) progress.bytes += file.size;
    if (options_.progress) options_.progress(progress);
    int in_batch = 0;
    for (const LocalFile& file : uploads) {
      if (Cancelled()) {
        outcome_.status = PublishStatus::kCancelled;
        if (!KeepManifest()) Failed();
        return false;
      }
      // The bytes sent are hashed as they go: a file rewritten since the
      // scan is recorded as it went up.
      const std::unique_ptr<ReadableFile> source =
          fs_.OpenFile(JoinPath(output_folder_, file.name), true, nullptr);
      ContentHasher hasher;
      std::uint64_t sent = 0;
      bool read_failed = false;
      const bool put = source && Put(file.name, [&]() -> std::string_view {
                         std::size_t count = 0;
                         FileError error;
                         if (!source->Read(buffer_.data(), buffer_.size(), &count, &error)) {
                           read_failed = true;
                           return {};
                         }
                         const std::string_view part(buffer_.data(), count);
                         hasher.Add(part);
                         sent += count;
                         progress.bytesDone += count;
                         if (options_.progress && count > 0) options_.progress(progress);
                         return part;
                       });
      if (!source || read_failed) {
        outcome_.status = PublishStatus::kOutputUnreadable;
        outcome_.error = {RemoteErrorKind::kOther, output_folder_, "the file could not be read",
                          JoinPath(output_folder_, file.name)};
      }
      if (!put || read_failed) {
        if (outcome_.status == PublishStatus::kDone) outcome_.status = PublishStatus::kFailed;
        KeepManifest();
        return false;
      }
      manifest_.Put({file.name, hasher.Finish(), sent, 0});
      ++outcome_.uploaded;
      outcome_.uploadedBytes += sent;
      ++progress.filesDone;
      if (options_.progress) options_.progress(progress);
      if (++in_batch == kBatch) {
        in_batch = 0;
        if (!KeepManifest()) {
          Failed();
          return false;
        }
      }
    }
    return true;
  }

  bool RemoveAll(const std::vector<std::string>& removals) {
    int in_batch = 0;
    for (const std::string& name : removals) {
      if (Cancelled()) {
        outcome_.status = PublishStatus::kCancelled;
        if (!KeepManifest()) Failed();
        return false;
      }
      RemoteError error;
      if (!remote_.Remove(name, &error) && error.kind != RemoteErrorKind::kNotFound) {
        outcome_.error = std::move(error);
        Failed();
        KeepManifest();
        return false;
      }
      manifest_.Remove(name);
      ++outcome_.removed;
      if (++in_batch == kBatch) {
        in_batch = 0;
        if (!KeepManifest()) {
          Failed();
          return false;
        }
      }
    }
    return true;
  }

  FileSystem& fs_;
  const std::string& output_folder_;
  const std::string_view index_name_;
  Remote& remote_;
  const PublishOptions& options_;
  std::mt19937_64 random_;
  // Every read of a file of the site goes through it.
  std::vector<char> buffer_ = std::vector<char>(kReadBytes);
  Manifest manifest_;
  std::vector<RemoteFile> listed_;
  // The names the destination holds: listed, or put there since.
  std::set<std::string, std::less<>> present_;
  PublishOutcome outcome_;
};

}  // namespace

bool IsUploadTemporaryName(std::string_view name) {
  return name.starts_with(kUploadPrefix) && name.ends_with(".tmp");
}

PublishOutcome Publish(FileSystem& fs, const std::string& output_folder,
                       std::string_view index_name, Remote& remote, const PublishOptions& options) {
  return Publication(fs, output_folder, index_name, remote, options).Run();
}

}  // namespace bm
