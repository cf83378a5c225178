/*
 * Tests that a build record survives being written and read back, both as bytes and as a file.
 * They also check that any damage, cut or other format version makes the whole record unreadable.
 * Sample() is the shared fixture: it covers every article outcome, bytes no text format would
 * allow, and each kind of output. Other tests cover the read-ahead of a record, replacing a record
 * on a real disk, how the record's file is named, and how listed files are matched to recorded
 * entries.
 */
#include "generator/build_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "generator/run_support.h"
#include "tests/temp_dir.h"
#include "workspace/file_system.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

// Every field gets a value that differs from its default, so a field the format dropped would show
// up as a mismatch after a round trip.
BuildRecord Sample() {
  BuildRecord record;
  record.inputFolder = "/site/in/";
  record.outputFolder = "/site/out/";
  record.fingerprint = 0x0123456789abcdefULL;
  RecordedArticle page;
  page.file = "canal walk.txt";
  // The modification time needs the full 64 bits, and the page stamp's negative time (-5) checks
  // that signed times read back with their sign.
  page.identity = {9120, 1765584000123456789, 42};
  page.page = "canal-walk.html";
  page.pageStamp = {10240, -5};
  // The explicit length of 12 keeps the embedded NUL: built from the literal alone, the string
  // would stop at it. The same holds for the three-byte tag "a\0b".
  page.title = std::string("Caf\xe9 \0 \r\n<b>", 12);  // any byte at all
  page.snippet = "First words . . .";
  page.dateSeconds = 1765584000;
  page.windows1252 = true;
  page.tags = {"Walks", std::string("a\0b", 3)};
  page.unknownKeys = {"author"};
  RecordedArticle lost = page;
  lost.file = "canal walk 2.txt";
  lost.outcome = RecordedArticle::Outcome::kLost;
  // Copying `page` and clearing the snippet puts an absent snippet beside a present one in the
  // same record.
  lost.snippet.reset();
  RecordedArticle skipped;
  skipped.file = "one line.txt";
  skipped.outcome = RecordedArticle::Outcome::kSkipped;
  skipped.skipKind = NoteKind::kNotText;
  RecordedArticle unreadable = skipped;
  unreadable.file = "bad front.md";
  unreadable.skipKind = NoteKind::kBadFrontMatter;
  unreadable.skipReason = "line 3, column 7: draft is neither true nor false";
  RecordedArticle draft = page;
  draft.file = "draft.md";
  draft.outcome = RecordedArticle::Outcome::kHeld;
  draft.draft = true;
  draft.ownDate = true;
  record.articles = {page, lost, skipped, unreadable, draft};
  // The feed's all-zero stamp and the copy's source identity check that a zero stamp and the extra
  // source field both read back.
  record.outputs = {{"index.html", {777, 1}, StaleRule::kNever},
                    {"feed.xml", {0, 0}, StaleRule::kSiteFile},
                    {"kept.html", {5, 6}, StaleRule::kPage},
                    {"img/a b.png", {2048, 7}, StaleRule::kCopy, {2048, 3, 99}}};
  return record;
}

TEST(BuildRecordTest, ReadsBackWhatWasWritten) {
  // The default, empty record must round-trip as well as the full sample.
  for (const BuildRecord& record : {BuildRecord{}, Sample()}) {
    const auto read = ParseBuildRecord(SerializeBuildRecord(record));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, record);
  }
}

TEST(BuildRecordTest, AnythingButAWholeRecordIsNoRecord) {
  // Every prefix is tried, the empty one included, so no point of truncation happens to read as a
  // shorter whole record.
  const std::string bytes = SerializeBuildRecord(Sample());
  // Cut short anywhere.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(ParseBuildRecord(std::string_view(bytes).substr(0, size))) << size;
  // Any byte changed.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    // XOR with 0x20 changes one bit of each byte in turn; every such change must be caught, by the
    // check hash if not by the parse.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_FALSE(ParseBuildRecord(damaged)) << at;
  }
  // Another format version, and bytes that were never a record.
  std::string other = bytes;
  // Only the first " 5\n" is rewritten, which the test takes to be the header's format version;
  // the rest of the bytes stay as they were.
  other.replace(other.find(" 5\n"), 3, " 4\n");
  EXPECT_FALSE(ParseBuildRecord(other));
  // Settings-like text with CRLF line ends stands for a file that was never a record.
  EXPECT_FALSE(ParseBuildRecord("KeepStalePages=True\r\n"));
}

TEST(BuildRecordTest, ALargeRecordReadsBackFromItsFileAPartAtATime) {
  BuildRecord record = Sample();
  // 4000 copies with snippets from 0 to 699 bytes long push the file past 1 MiB, so loading has to
  // join several reads.
  for (int i = 0; i < 4000; ++i) {
    RecordedArticle a = record.articles.front();
    a.file = "article-" + std::to_string(i) + ".txt";
    a.snippet = std::string(static_cast<std::size_t>(i % 700), static_cast<char>('a' + i % 26));
    record.articles.push_back(std::move(a));
  }
  MemoryFileSystem fs;
  ASSERT_TRUE(SaveBuildRecord(fs, "/cache/r.record", record, nullptr));
  const std::string bytes = *fs.Contents("/cache/r.record");
  ASSERT_GT(bytes.size(), 1u << 20);  // several times what is read at once
  EXPECT_EQ(LoadBuildRecord(fs, "/cache/r.record"), record);

  // A byte changed anywhere, one too many or too few: no record.
  for (const std::size_t at : {std::size_t{40}, bytes.size() / 2, bytes.size() - 3}) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 1);
    fs.AddFile("/cache/r.record", damaged);
    EXPECT_FALSE(LoadBuildRecord(fs, "/cache/r.record")) << at;
  }
  // One byte short and one trailing NUL too many are both refused, so the length must match
  // exactly.
  for (const std::string& cut : {bytes.substr(0, bytes.size() - 1), bytes + '\0'}) {
    fs.AddFile("/cache/r.record", cut);
    EXPECT_FALSE(LoadBuildRecord(fs, "/cache/r.record")) << cut.size();
  }
}

TEST(BuildRecordTest, SnippetsMayBeReadApartFromTheRestOfTheRecord) {
  MemoryFileSystem fs;
  const BuildRecord record = Sample();
  ASSERT_TRUE(SaveBuildRecord(fs, "/cache/r.record", record, nullptr));
  std::uint64_t check = 0;
  // Loading without snippets also yields the check, which is what later ties the snippets to this
  // same record.
  const auto without = LoadBuildRecord(fs, "/cache/r.record", RecordFields::kAllButSnippets, &check);
  ASSERT_TRUE(without);
  BuildRecord expected = record;
  // The expected record is the saved one with every snippet cleared.
  for (RecordedArticle& a : expected.articles) a.snippet.reset();
  EXPECT_EQ(*without, expected);
  const auto snippets = LoadRecordSnippets(fs, "/cache/r.record", check);
  ASSERT_TRUE(snippets);
  ASSERT_EQ(snippets->size(), record.articles.size());
  for (std::size_t i = 0; i < snippets->size(); ++i)
    EXPECT_EQ((*snippets)[i], record.articles[i].snippet) << i;
  // Not from another record, nor from none.
  EXPECT_FALSE(LoadRecordSnippets(fs, "/cache/r.record", check + 1));
  EXPECT_FALSE(LoadRecordSnippets(fs, "/cache/gone.record", check));
}

// The record a run takes is the one on the disk when it takes it, however
// its reading ahead and another run's writing fell out.
TEST(BuildRecordTest, ARecordReadAheadIsTheOneThereWhenTaken) {
  MemoryFileSystem fs;
  const std::string path = "/cache/r.record";
  std::uint64_t check = 1;
  // An empty path and a path with no file behind it both give nothing.
  EXPECT_FALSE(RecordReadAhead(fs, "").Take(&check));
  EXPECT_FALSE(RecordReadAhead(fs, path).Take(&check));

  BuildRecord first = Sample(), second = Sample();
  second.fingerprint = 7;
  // Both records are saved without snippets, so comparing them with what Take returns compares
  // every remaining field.
  for (BuildRecord* r : {&first, &second})
    for (RecordedArticle& a : r->articles) a.snippet.reset();
  ASSERT_TRUE(SaveBuildRecord(fs, path, first, nullptr));
  std::uint64_t first_check = 0, second_check = 0;
  ASSERT_TRUE(LoadBuildRecord(fs, path, RecordFields::kAll, &first_check));

  RecordReadAhead unchanged(fs, path);
  EXPECT_EQ(unchanged.Take(&check), first);
  EXPECT_EQ(check, first_check);

  // This read-ahead begins before the second record is saved, yet Take must return the second
  // record and its check.
  RecordReadAhead replaced(fs, path);
  ASSERT_TRUE(SaveBuildRecord(fs, path, second, nullptr));
  ASSERT_TRUE(LoadBuildRecord(fs, path, RecordFields::kAll, &second_check));
  EXPECT_EQ(replaced.Take(&check), second);
  EXPECT_EQ(check, second_check);

  // The file is removed after the read-ahead begins, so Take must find nothing there.
  RecordReadAhead removed(fs, path);
  ASSERT_TRUE(fs.RemoveFile(path, nullptr));
  EXPECT_FALSE(removed.Take(&check));
}

TEST(BuildRecordTest, ARecordIsReplacedWholeOrNotAtAll) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/records/pair.record";
  FileSystem& fs = RealFileSystem();
  BuildRecord record = Sample();
  // The "records" folder does not exist yet, so SaveBuildRecord must create it.
  ASSERT_TRUE(SaveBuildRecord(fs, path, record, nullptr));  // its folder made first
  EXPECT_EQ(LoadBuildRecord(fs, path), record);
  record.fingerprint += 1;
  ASSERT_TRUE(SaveBuildRecord(fs, path, record, nullptr));
  EXPECT_EQ(LoadBuildRecord(fs, path), record);
  // Written through a temporary file renamed over the record: none is left.
  std::vector<std::string> names;
  // After two saves the folder holds only the record, so no temporary file was left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/records"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"pair.record"});

  // A folder the record cannot be written into: the old record stays whole.
  std::filesystem::permissions(dir.path() + "/records", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // The failure case runs only when the write permission really was taken away: a user who can
  // still write, such as root, skips it.
  if (::access((dir.path() + "/records").c_str(), W_OK) != 0) {  // not as root
    FileError error;
    BuildRecord other = record;
    other.fingerprint += 1;
    EXPECT_FALSE(SaveBuildRecord(fs, path, other, &error));
    // The error names the record's path, not the temporary file's, and gives a reason.
    EXPECT_EQ(error.path, path);
    EXPECT_FALSE(error.reason.empty());
    EXPECT_EQ(LoadBuildRecord(fs, path), record);
  }
  // Write permission goes back on, so the folder and its contents can be removed afterwards.
  std::filesystem::permissions(dir.path() + "/records", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(BuildRecordTest, AFolderThatCannotBeMadeSaysWhy) {
  testing::TempDir dir;
  // A plain file stands where the record's folder would have to be made.
  dir.Write("file", "a file where the records folder would be");
  FileError error;
  EXPECT_FALSE(SaveBuildRecord(RealFileSystem(), dir.path() + "/file/pair.record", Sample(),
                               &error));
  EXPECT_EQ(error.kind, FileErrorKind::kNotAFolder) << error.reason;
}

TEST(BuildRecordTest, EachPairOfFoldersHasItsOwnRecord) {
  const std::string name = BuildRecordName("/a/in/", "/site/");
  EXPECT_EQ(name, BuildRecordName("/a/in/", "/site/"));
  EXPECT_NE(name, BuildRecordName("/b/in/", "/site/"));
  EXPECT_NE(name, BuildRecordName("/a/in/", "/site2/"));
  // Joining the two folders would give "/ab/" in both cases, so the name has to keep track of
  // where one folder ends and the other begins.
  EXPECT_NE(BuildRecordName("/a", "b/"), BuildRecordName("/ab", "/"));
  EXPECT_TRUE(name.ends_with(".record"));
  // With no '/' in it, the name is one file name inside the records folder.
  EXPECT_EQ(name.find('/'), std::string::npos);
}

TEST(BuildRecordTest, EachArticleFindsItsOwnEntry) {
  // Builds entries that carry only a file name, since matching goes by name alone.
  const auto entries = [](std::vector<std::string> names) {
    std::vector<RecordedArticle> recorded;
    for (std::string& name : names) {
      RecordedArticle entry;
      entry.file = std::move(name);
      recorded.push_back(std::move(entry));
    }
    return recorded;
  };
  const struct {
    const char* change;
    std::vector<std::string> listed;
    std::vector<std::string> recorded;
    // For each listed file, the index of the recorded entry with its name, or -1 when there is
    // none.
    std::vector<int> positions;
  } cases[] = {
      {"none", {"a", "b", "c"}, {"a", "b", "c"}, {0, 1, 2}},
      {"one added", {"a", "a2", "b", "c"}, {"a", "b", "c"}, {0, -1, 1, 2}},
      {"one gone", {"a", "c"}, {"a", "b", "c"}, {0, 2}},
      {"first gone", {"b", "c"}, {"a", "b", "c"}, {1, 2}},
      {"renamed", {"a", "z", "c"}, {"a", "b", "c"}, {0, -1, 2}},
      {"another order", {"c", "b", "a"}, {"a", "b", "c"}, {2, 1, 0}},
      {"all new", {"x", "y"}, {"a", "b"}, {-1, -1}},
      {"no record", {"a", "b"}, {}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<RecordedArticle> recorded = entries(c.recorded);
    // With no record at all the result is empty, not one -1 for each listed file (the "no record"
    // case).
    const std::vector<int> positions = PositionsInRecord(
        static_cast<int>(c.listed.size()),
        [&](int i) { return std::string_view(c.listed[static_cast<std::size_t>(i)]); }, recorded);
    EXPECT_EQ(positions, c.positions) << c.change;
  }
}

}  // namespace
}  // namespace bm
