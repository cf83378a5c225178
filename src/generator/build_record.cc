#include "generator/build_record.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "workspace/app_location.h"
#include "workspace/file_system.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

// The first bytes of every record; the digit is the format's version, so a
// record an older or newer version wrote reads as no record.
constexpr std::string_view kMagic = "brindlemark build record 2\n";

// Fields are written as fixed little-endian integers and length-prefixed
// byte strings, so titles and snippets may hold any byte.
class Writer {
 public:
  void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void U64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out_.append(bytes, 8);
  }
  void I64(std::int64_t value) { U64(static_cast<std::uint64_t>(value)); }
  void Bytes(std::string_view bytes) {
    U64(bytes.size());
    out_.append(bytes);
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return in_.empty(); }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    const auto value = static_cast<std::uint8_t>(in_[0]);
    in_.remove_prefix(1);
    return value;
  }
  std::uint64_t U64() {
    if (!Need(8)) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
      value |= std::uint64_t{static_cast<unsigned char>(in_[static_cast<std::size_t>(i)])}
               << (8 * i);
    in_.remove_prefix(8);
    return value;
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  std::string Bytes() {
    const std::uint64_t size = U64();
    if (!Need(size)) return {};
    std::string bytes(in_.substr(0, size));
    in_.remove_prefix(size);
    return bytes;
  }
  // A count of items each at least `min_item` bytes long: a damaged count
  // cannot make the reader reserve more than the input could hold.
  std::uint64_t Count(std::size_t min_item) {
    const std::uint64_t count = U64();
    if (ok_ && count > in_.size() / min_item) ok_ = false;
    return ok_ ? count : 0;
  }

 private:
  bool Need(std::uint64_t size) {
    if (ok_ && size <= in_.size()) return true;
    ok_ = false;
    return false;
  }

  std::string_view in_;
  bool ok_ = true;
};

void WriteStamp(Writer& w, const FileStamp& stamp) {
  w.U64(stamp.size);
  w.I64(stamp.mtimeNs);
}

FileStamp ReadStamp(Reader& r) {
  FileStamp stamp;
  stamp.size = r.U64();
  stamp.mtimeNs = r.I64();
  return stamp;
}

// The smallest an article's fields can take (eleven numbers and five
// bytes), and an output's.
constexpr std::size_t kMinArticle = 8 * 11 + 5;
constexpr std::size_t kMinOutput = 8 * 3;

// The check over a record's bytes: 32 bytes a step in four independent
// lanes, so a record of tens of megabytes is checked at about the speed
// of memory (a byte at a time, as ContentHash goes, is ten times slower).
std::uint64_t CheckHash(std::string_view bytes) {
  constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ULL;
  const auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 29);
  };
  std::uint64_t lane[4] = {kPrime, kPrime + 1, kPrime + 2, kPrime + 3};
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  const auto word = [](const char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
  };
  for (; left >= 32; at += 32, left -= 32)
    for (int l = 0; l < 4; ++l) lane[l] = mix(lane[l], word(at + 8 * l));
  char tail[32] = {};
  if (left > 0) std::memcpy(tail, at, left);
  for (int l = 0; l < 4; ++l) lane[l] = mix(lane[l], word(tail + 8 * l));
  std::uint64_t hash = bytes.size();
  for (const std::uint64_t value : lane) hash = mix(hash, value);
  return hash;
}

// The bytes SerializeBuildRecord writes for `record`, counted first so the
// record is written into one block of the right size.
std::size_t SerializedSize(const BuildRecord& record) {
  std::size_t size = kMagic.size() + 8 * 7 + record.inputFolder.size() + record.outputFolder.size();
  for (const RecordedArticle& a : record.articles)
    size += kMinArticle + a.file.size() + a.page.size() + a.title.size() + a.nameTitle.size() +
            (a.snippet ? a.snippet->size() : 0);
  for (const RecordedOutput& o : record.outputs) size += kMinOutput + o.name.size();
  return size;
}

}  // namespace

std::uint64_t ContentHash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string SerializeBuildRecord(const BuildRecord& record) {
  Writer w;
  w.out().reserve(SerializedSize(record));
  w.out().append(kMagic);
  w.Bytes(record.inputFolder);
  w.Bytes(record.outputFolder);
  w.U64(record.fingerprint);
  w.U64(record.siteFingerprint);
  w.U64(record.articles.size());
  for (const RecordedArticle& a : record.articles) {
    w.Bytes(a.file);
    w.U64(a.identity.size);
    w.I64(a.identity.mtimeNs);
    w.U64(a.identity.inode);
    w.U8(static_cast<std::uint8_t>(a.outcome));
    w.U8(a.skipKind);
    w.Bytes(a.page);
    WriteStamp(w, a.pageStamp);
    w.Bytes(a.title);
    w.Bytes(a.nameTitle);
    w.U8(a.snippet ? 1 : 0);
    w.Bytes(a.snippet.value_or(std::string()));
    w.I64(a.dateSeconds);
    w.U8(a.windows1252 ? 1 : 0);
    w.U8(0);  // reserved
  }
  w.U64(record.outputs.size());
  for (const RecordedOutput& o : record.outputs) {
    w.Bytes(o.name);
    WriteStamp(w, o.stamp);
  }
  w.U64(CheckHash(w.out()));
  return std::move(w.out());
}

std::optional<BuildRecord> ParseBuildRecord(std::string_view bytes) {
  if (!bytes.starts_with(kMagic) || bytes.size() < kMagic.size() + 8) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader check(bytes.substr(body.size()));
  if (check.U64() != CheckHash(body)) return std::nullopt;

  Reader r(body.substr(kMagic.size()));
  BuildRecord record;
  record.inputFolder = r.Bytes();
  record.outputFolder = r.Bytes();
  record.fingerprint = r.U64();
  record.siteFingerprint = r.U64();
  const std::uint64_t articles = r.Count(kMinArticle);
  record.articles.reserve(articles);
  for (std::uint64_t i = 0; i < articles && r.ok(); ++i) {
    RecordedArticle a;
    a.file = r.Bytes();
    a.identity.size = r.U64();
    a.identity.mtimeNs = r.I64();
    a.identity.inode = r.U64();
    const std::uint8_t outcome = r.U8();
    if (outcome > static_cast<std::uint8_t>(RecordedArticle::Outcome::kSkipped)) return std::nullopt;
    a.outcome = static_cast<RecordedArticle::Outcome>(outcome);
    a.skipKind = r.U8();
    a.page = r.Bytes();
    a.pageStamp = ReadStamp(r);
    a.title = r.Bytes();
    a.nameTitle = r.Bytes();
    const bool has_snippet = r.U8() != 0;
    std::string snippet = r.Bytes();
    if (has_snippet) a.snippet = std::move(snippet);
    a.dateSeconds = r.I64();
    a.windows1252 = r.U8() != 0;
    r.U8();
    record.articles.push_back(std::move(a));
  }
  const std::uint64_t outputs = r.Count(kMinOutput);
  for (std::uint64_t i = 0; i < outputs && r.ok(); ++i) {
    RecordedOutput o;
    o.name = r.Bytes();
    o.stamp = ReadStamp(r);
    record.outputs.push_back(std::move(o));
  }
  if (!r.ok() || !r.AtEnd()) return std::nullopt;
  return record;
}

std::string BuildRecordName(std::string_view input_folder, std::string_view output_folder) {
  // The two paths are hashed apart and then together, so "a" + "bc" and
  // "ab" + "c" name different records.
  const std::uint64_t hash =
      ContentHash(output_folder, ContentHash(input_folder) ^ (input_folder.size() * 0x9e3779b97f4a7c15ULL));
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(hash));
  return std::string(hex.data()) + ".record";
}

std::optional<BuildRecord> LoadBuildRecord(FileSystem& fs, const std::string& path) {
  std::string bytes;
  if (!fs.ReadFile(path, &bytes, nullptr)) return std::nullopt;
  return ParseBuildRecord(bytes);
}

bool SaveBuildRecord(FileSystem& fs, const std::string& path, const BuildRecord& record,
                     FileError* err) {
  if (!MakeFolders(fs, FolderOf(path))) {
    if (err) *err = PosixError(FolderOf(path), EACCES);
    // The folder's own failure says more, where there is one.
    FileError made;
    if (!fs.MakeDir(FolderOf(path), &made) && err && made.kind != FileErrorKind::kExists)
      *err = made;
    return false;
  }
  const std::string bytes = SerializeBuildRecord(record);
  const std::string_view piece = bytes;
  FileWrite done;
  return ReplaceFile(fs, path, std::span(&piece, 1), ReplacePolicy::kSitePage, &done, err);
}

}  // namespace bm
