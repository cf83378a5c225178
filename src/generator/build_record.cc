#include "generator/build_record.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "workspace/app_location.h"
#include "workspace/file_system.h"
#include "workspace/path.h"
#include "workspace/replace_file.h"

namespace bm {
namespace {

// The first bytes of every record; the digit is the format's version, so a
// record an older or newer version wrote reads as no record.
constexpr std::string_view kMagic = "brindlemark build record 5\n";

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

// Where a Reader takes its bytes: at most `room` into `to`, *got of them;
// 0 at the end. False when the bytes cannot be read.
using Source = std::function<bool(char* to, std::size_t room, std::size_t* got)>;

// The check over a record's bytes: 32 bytes a step in four independent
// lanes, so a record of tens of megabytes is checked at about the speed
// of memory (a byte at a time, as ContentHash goes, is ten times slower).
// Bytes may come in pieces of any size; the check is that of all of them.
class CheckHasher {
 public:
  void Add(std::string_view bytes) {
    size_ += bytes.size();
    if (carried_ > 0) {
      const std::size_t take = std::min(bytes.size(), sizeof carry_ - carried_);
      std::memcpy(carry_ + carried_, bytes.data(), take);
      carried_ += take;
      bytes.remove_prefix(take);
      if (carried_ < sizeof carry_) return;
      Block(lane_, carry_);
      carried_ = 0;
    }
    for (; bytes.size() >= 32; bytes.remove_prefix(32)) Block(lane_, bytes.data());
    std::memcpy(carry_, bytes.data(), bytes.size());
    carried_ = bytes.size();
  }

  std::uint64_t Finish() const {
    std::uint64_t lane[4];
    std::memcpy(lane, lane_, sizeof lane);
    char tail[32] = {};
    std::memcpy(tail, carry_, carried_);
    Block(lane, tail);
    std::uint64_t hash = size_;
    for (const std::uint64_t value : lane) hash = Mix(hash, value);
    return hash;
  }

 private:
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 29);
  }
  static void Block(std::uint64_t* lane, const char* at) {
    for (int l = 0; l < 4; ++l) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(at[8 * l + i]);
      lane[l] = Mix(lane[l], word);
    }
  }

  static constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ULL;
  std::uint64_t lane_[4] = {kPrime, kPrime + 1, kPrime + 2, kPrime + 3};
  char carry_[32] = {};
  std::size_t carried_ = 0;
  std::uint64_t size_ = 0;
};

// Reads a record's fields from its source through a window of a few hundred
// kilobytes, so a record of tens of megabytes is never in memory whole, and
// checks them as it goes: every byte it takes goes into the check, which
// the last eight bytes of the source must hold.
class Reader {
 public:
  // `size`: how many bytes the source holds, as far as is known.
  Reader(Source source, std::uint64_t size) : source_(std::move(source)), size_(size) {}
  bool ok() const { return ok_; }

  bool Skip(std::string_view expected) {
    if (!Need(expected.size()) || Window().substr(0, expected.size()) != expected) return ok_ = false;
    at_ += expected.size();
    return true;
  }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<std::uint8_t>(window_[at_++]);
  }
  std::uint64_t U64() {
    if (!Need(8)) return 0;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(window_[at_ + static_cast<std::size_t>(i)]);
    at_ += 8;
    return value;
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  std::string Bytes() {
    const std::uint64_t size = U64();
    if (!Need(size)) return {};
    std::string bytes(window_.data() + at_, size);
    at_ += size;
    return bytes;
  }
  // Bytes() without keeping them: they are read and checked all the same.
  void SkipBytes() {
    const std::uint64_t size = U64();
    if (Need(size)) at_ += size;
  }
  // A count of items each at least `min_item` bytes long: a damaged count
  // cannot make the reader reserve more than the source could hold.
  std::uint64_t Count(std::size_t min_item) {
    const std::uint64_t count = U64();
    if (ok_ && count > Left() / min_item) ok_ = false;
    return ok_ ? count : 0;
  }
  // True when the eight bytes after all read so far hold its check (then
  // in *check), and end the source.
  bool CheckedEnd(std::uint64_t* check) {
    if (!ok_) return false;
    hasher_.Add(std::string_view(window_).substr(0, at_));
    window_.erase(0, at_);
    at_ = 0;
    hashing_ = false;
    const std::uint64_t stored = U64();
    if (!ok_ || stored != hasher_.Finish() || at_ != window_.size()) return false;
    *check = stored;
    std::size_t got = 0;
    char probe;
    return source_(&probe, 1, &got) && got == 0;
  }

 private:
  std::string_view Window() const { return std::string_view(window_).substr(at_); }
  std::uint64_t Left() const { return size_ - std::min(size_, taken_ - (window_.size() - at_)); }

  // Makes sure `size` bytes are in the window past at_, reading more.
  bool Need(std::uint64_t size) {
    if (!ok_) return false;
    if (size <= window_.size() - at_) return true;
    if (size > Left()) return ok_ = false;  // more than the source holds
    // What was read goes into the check and out of the window.
    if (hashing_) hasher_.Add(std::string_view(window_).substr(0, at_));
    window_.erase(0, at_);
    at_ = 0;
    while (window_.size() < size) {
      const std::size_t have = window_.size();
      const std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(size) - have, kStep);
      window_.resize(have + room);
      std::size_t got = 0;
      if (!source_(window_.data() + have, room, &got)) got = 0;
      window_.resize(have + got);
      taken_ += got;
      if (got == 0) return ok_ = false;
    }
    return true;
  }

  static constexpr std::size_t kStep = 256 << 10;
  Source source_;
  std::uint64_t size_;
  std::uint64_t taken_ = 0;  // bytes the source gave so far
  std::string window_;
  std::size_t at_ = 0;  // the next byte to read, in window_
  CheckHasher hasher_;
  bool hashing_ = true;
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

// The smallest an article's fields can take (twelve numbers and five
// bytes), and an output's.
constexpr std::size_t kMinArticle = 8 * 15 + 5;
constexpr std::size_t kMinOutput = 8 * 6 + 1;

// The bytes a list of texts takes beyond its count.
std::size_t ListSize(const std::vector<std::string>& texts) {
  std::size_t size = 0;
  for (const std::string& text : texts) size += 8 + text.size();
  return size;
}

// The bytes SerializeBuildRecord writes for `record`, counted first so the
// record is written into one block of the right size.
std::size_t SerializedSize(const BuildRecord& record) {
  std::size_t size = kMagic.size() + 8 * 7 + record.inputFolder.size() + record.outputFolder.size();
  for (const RecordedArticle& a : record.articles)
    size += kMinArticle + a.file.size() + a.page.size() + a.pageBase.size() + a.title.size() +
            a.nameTitle.size() + a.skipReason.size() + ListSize(a.tags) +
            ListSize(a.unknownKeys) + (a.snippet ? a.snippet->size() : 0);
  for (const RecordedOutput& o : record.outputs) size += kMinOutput + o.name.size();
  return size;
}

// A record's bytes a piece of a few hundred kilobytes at a time, so a record
// of tens of megabytes is written without ever being whole in memory.
class RecordPieces {
 public:
  explicit RecordPieces(const BuildRecord& record) : record_(record) {}

  // The next piece, valid until the next call; empty after the last.
  std::string_view Next() {
    std::string& out = w_.out();
    out.clear();
    if (stage_ == Stage::kHead) {
      out.append(kMagic);
      w_.Bytes(record_.inputFolder);
      w_.Bytes(record_.outputFolder);
      w_.U64(record_.fingerprint);
      w_.U64(record_.siteFingerprint);
      w_.U64(record_.articles.size());
      stage_ = Stage::kArticles;
    }
    while (stage_ == Stage::kArticles && out.size() < kPieceSize) {
      if (next_ == record_.articles.size())
        stage_ = Stage::kOutputs;
      else
        WriteArticle(record_.articles[next_++]);
    }
    if (stage_ == Stage::kOutputs && out.size() < kPieceSize) {
      w_.U64(record_.outputs.size());
      for (const RecordedOutput& o : record_.outputs) {
        w_.Bytes(o.name);
        WriteStamp(w_, o.stamp);
        w_.U8(static_cast<std::uint8_t>(o.rule));
        w_.U64(o.source.size);
        w_.I64(o.source.mtimeNs);
        w_.U64(o.source.inode);
      }
      stage_ = Stage::kCheck;
    }
    hasher_.Add(out);
    if (stage_ == Stage::kCheck) {
      w_.U64(hasher_.Finish());  // the check is over everything before it
      stage_ = Stage::kDone;
    }
    return out;
  }

 private:
  static constexpr std::size_t kPieceSize = 256 << 10;
  enum class Stage { kHead, kArticles, kOutputs, kCheck, kDone };

  void WriteArticle(const RecordedArticle& a) {
    w_.Bytes(a.file);
    w_.U64(a.identity.size);
    w_.I64(a.identity.mtimeNs);
    w_.U64(a.identity.inode);
    w_.U8(static_cast<std::uint8_t>(a.outcome));
    w_.U8(static_cast<std::uint8_t>(a.skipKind));
    w_.Bytes(a.page);
    w_.Bytes(a.pageBase);
    WriteStamp(w_, a.pageStamp);
    w_.Bytes(a.title);
    w_.Bytes(a.nameTitle);
    w_.U8(a.snippet ? 1 : 0);
    w_.Bytes(a.snippet ? std::string_view(*a.snippet) : std::string_view());
    w_.I64(a.dateSeconds);
    w_.U8(a.windows1252 ? 1 : 0);
    w_.U8((a.draft ? 1 : 0) | (a.ownDate ? 2 : 0));
    w_.Bytes(a.skipReason);
    WriteList(a.tags);
    WriteList(a.unknownKeys);
  }

  void WriteList(const std::vector<std::string>& texts) {
    w_.U64(texts.size());
    for (const std::string& text : texts) w_.Bytes(text);
  }

  const BuildRecord& record_;
  Writer w_;
  Stage stage_ = Stage::kHead;
  std::size_t next_ = 0;  // the next article to write
  CheckHasher hasher_;
};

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
  std::string bytes;
  bytes.reserve(SerializedSize(record));
  RecordPieces pieces(record);
  for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next())
    bytes.append(piece);
  return bytes;
}

namespace {

// Reads a record with the fields `fields` asks for; the others are read,
// checked and passed over. With kSnippetsOnly the snippets go to
// *snippets, not into the record's entries. *check: the record's check.
std::optional<BuildRecord> ReadRecord(Reader& r, RecordFields fields,
                                      std::vector<std::optional<std::string>>* snippets,
                                      std::uint64_t* check) {
  const bool with_snippets = fields != RecordFields::kAllButSnippets;
  const bool others = fields != RecordFields::kSnippetsOnly;
  const auto bytes = [&r, others](std::string* into) {
    if (others)
      *into = r.Bytes();
    else
      r.SkipBytes();
  };
  if (!r.Skip(kMagic)) return std::nullopt;
  BuildRecord record;
  record.inputFolder = r.Bytes();
  record.outputFolder = r.Bytes();
  record.fingerprint = r.U64();
  record.siteFingerprint = r.U64();
  const std::uint64_t articles = r.Count(kMinArticle);
  if (others)
    record.articles.reserve(articles);
  else
    snippets->reserve(articles);
  for (std::uint64_t i = 0; i < articles && r.ok(); ++i) {
    RecordedArticle a;
    bytes(&a.file);
    a.identity.size = r.U64();
    a.identity.mtimeNs = r.I64();
    a.identity.inode = r.U64();
    const std::uint8_t outcome = r.U8();
    if (outcome > static_cast<std::uint8_t>(RecordedArticle::Outcome::kHeld)) return std::nullopt;
    a.outcome = static_cast<RecordedArticle::Outcome>(outcome);
    const std::uint8_t skip = r.U8();
    if (skip > static_cast<std::uint8_t>(kLastNoteKind)) return std::nullopt;
    a.skipKind = static_cast<NoteKind>(skip);
    bytes(&a.page);
    bytes(&a.pageBase);
    a.pageStamp = ReadStamp(r);
    bytes(&a.title);
    bytes(&a.nameTitle);
    const bool has_snippet = r.U8() != 0;
    if (with_snippets) {
      std::string snippet = r.Bytes();
      if (has_snippet) a.snippet = std::move(snippet);
    } else {
      r.SkipBytes();
    }
    a.dateSeconds = r.I64();
    a.windows1252 = r.U8() != 0;
    const std::uint8_t flags = r.U8();
    a.draft = (flags & 1) != 0;
    a.ownDate = (flags & 2) != 0;
    bytes(&a.skipReason);
    for (std::vector<std::string>* list : {&a.tags, &a.unknownKeys}) {
      const std::uint64_t texts = r.Count(8);
      if (others) list->resize(texts);
      for (std::uint64_t t = 0; t < texts && r.ok(); ++t)
        bytes(others ? &(*list)[t] : nullptr);
    }
    if (others)
      record.articles.push_back(std::move(a));
    else
      snippets->push_back(std::move(a.snippet));
  }
  const std::uint64_t outputs = r.Count(kMinOutput);
  for (std::uint64_t i = 0; i < outputs && r.ok(); ++i) {
    RecordedOutput o;
    o.name = r.Bytes();
    o.stamp = ReadStamp(r);
    const std::uint8_t rule = r.U8();
    if (rule > static_cast<std::uint8_t>(StaleRule::kListPage) ||
        rule == static_cast<std::uint8_t>(StaleRule::kBegun))
      return std::nullopt;
    o.rule = static_cast<StaleRule>(rule);
    o.source.size = r.U64();
    o.source.mtimeNs = r.I64();
    o.source.inode = r.U64();
    record.outputs.push_back(std::move(o));
  }
  if (!r.CheckedEnd(check)) return std::nullopt;
  return record;
}

// ReadRecord of the file at `path`; nothing when it cannot be opened.
std::optional<BuildRecord> ReadRecordFile(FileSystem& fs, const std::string& path,
                                          RecordFields fields,
                                          std::vector<std::optional<std::string>>* snippets,
                                          std::uint64_t* check) {
  const std::unique_ptr<ReadableFile> file = fs.OpenFile(path, true, nullptr);
  if (!file) return std::nullopt;
  Reader r(
      [&file](char* to, std::size_t room, std::size_t* got) {
        return file->Read(to, room, got, nullptr);
      },
      file->Info().size);
  return ReadRecord(r, fields, snippets, check);
}

}  // namespace

std::optional<BuildRecord> ParseBuildRecord(std::string_view bytes) {
  const std::uint64_t size = bytes.size();
  Reader r(
      [&bytes](char* to, std::size_t room, std::size_t* got) {
        *got = std::min(room, bytes.size());
        if (*got > 0) std::memcpy(to, bytes.data(), *got);
        bytes.remove_prefix(*got);
        return true;
      },
      size);
  std::uint64_t check = 0;
  return ReadRecord(r, RecordFields::kAll, nullptr, &check);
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

std::optional<BuildRecord> LoadBuildRecord(FileSystem& fs, const std::string& path,
                                           RecordFields fields, std::uint64_t* check) {
  std::uint64_t stored = 0;
  std::optional<BuildRecord> record = ReadRecordFile(fs, path, fields, nullptr, &stored);
  if (record && check) *check = stored;
  return record;
}

std::optional<std::vector<std::optional<std::string>>> LoadRecordSnippets(
    FileSystem& fs, const std::string& path, std::uint64_t check) {
  std::vector<std::optional<std::string>> snippets;
  std::uint64_t stored = 0;
  if (!ReadRecordFile(fs, path, RecordFields::kSnippetsOnly, &snippets, &stored) ||
      stored != check)
    return std::nullopt;
  return snippets;
}

std::string BegunPagesPath(const std::string& record_path) { return record_path + ".begun"; }

std::vector<std::string> ParseBegunPages(std::string_view bytes) {
  std::vector<std::string> names;
  while (!bytes.empty()) {
    const std::size_t end = std::min(bytes.find('\n'), bytes.size());
    const std::string_view name = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    if (IsPlainRelativePath(name)) names.emplace_back(name);
  }
  return names;
}

bool SaveBuildRecord(FileSystem& fs, const std::string& path, const BuildRecord& record,
                     FileError* err) {
  if (!MakeFolders(fs, FolderOf(path), err)) return false;
  RecordPieces pieces(record);
  return ReplaceFileFrom(fs, path, [&pieces] { return pieces.Next(); }, err);
}

}  // namespace bm
