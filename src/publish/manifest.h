// What a publish put on the server: each file's name, the hash of its
// bytes, its size, and its time there as the server's listing gave it.
// Kept on the server in one hidden file beside the site (and a copy in the
// program's cache), so the next publish sends only what changed and
// removes only what is its own. Read with suspicion: a manifest that does
// not read back whole is none.
#ifndef BRINDLEMARK_PUBLISH_MANIFEST_H_
#define BRINDLEMARK_PUBLISH_MANIFEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

/// The manifest's file on the server, in the site's folder.
inline constexpr std::string_view kManifestName = ".brindlemark-published";

struct PublishedFile {
  std::string name;  // under the site's folder, "/" between folders
  std::uint64_t hash = 0;  // ContentHashOf its bytes
  std::uint64_t size = 0;
  /// Its modification time on the server as a listing gave it after it
  /// was put there (RemoteFile::time); 0 when not known yet.
  std::int64_t remoteTime = 0;

  bool operator==(const PublishedFile&) const = default;
};

struct Manifest {
  std::vector<PublishedFile> files;  // in byte order of their names, each once

  const PublishedFile* Find(std::string_view name) const;
  /// Puts `file` in, in its place, replacing the entry of its name.
  void Put(PublishedFile file);
  void Remove(std::string_view name);

  bool operator==(const Manifest&) const = default;
};

/// The manifest's bytes: a version line, a line a file, and a last line
/// with the count and a check over all before it.
std::string SerializeManifest(const Manifest& manifest);
/// The manifest `bytes` hold, or nothing when they are cut short, damaged,
/// of another version, or no manifest at all.
std::optional<Manifest> ParseManifest(std::string_view bytes);

/// The hash a manifest keeps of a file's bytes (XXH3, 64 bits), fed a part
/// at a time.
class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;
  void Add(std::string_view bytes);
  std::uint64_t Finish() const;

 private:
  void* state_;
};

}  // namespace bm

#endif  // BRINDLEMARK_PUBLISH_MANIFEST_H_
