#include "generator/build_record.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

BuildRecord Sample() {
  BuildRecord record;
  record.inputFolder = "/site/in/";
  record.outputFolder = "/site/out/";
  record.fingerprint = 0x0123456789abcdefULL;
  RecordedArticle page;
  page.file = "canal walk.txt";
  page.identity = {9120, 1765584000123456789, 42};
  page.page = "canal-walk.html";
  page.pageStamp = {10240, -5};
  page.title = std::string("Caf\xe9 \0 \r\n<b>", 12);  // any byte at all
  page.snippet = "First words . . .";
  page.dateSeconds = 1765584000;
  page.windows1252 = true;
  RecordedArticle lost = page;
  lost.file = "canal walk 2.txt";
  lost.outcome = RecordedArticle::Outcome::kLost;
  lost.snippet.reset();
  RecordedArticle skipped;
  skipped.file = "one line.txt";
  skipped.outcome = RecordedArticle::Outcome::kSkipped;
  skipped.skipKind = 3;
  record.articles = {page, lost, skipped};
  record.outputs = {{"index.html", {777, 1}}, {"feed.xml", {0, 0}}};
  return record;
}

TEST(BuildRecordTest, ReadsBackWhatWasWritten) {
  for (const BuildRecord& record : {BuildRecord{}, Sample()}) {
    const auto read = ParseBuildRecord(SerializeBuildRecord(record));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, record);
  }
}

TEST(BuildRecordTest, AnythingButAWholeRecordIsNoRecord) {
  const std::string bytes = SerializeBuildRecord(Sample());
  // Cut short anywhere.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(ParseBuildRecord(std::string_view(bytes).substr(0, size))) << size;
  // Any byte changed.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_FALSE(ParseBuildRecord(damaged)) << at;
  }
  // Another format version, and bytes that were never a record.
  std::string other = bytes;
  other.replace(other.find(" 2\n"), 3, " 3\n");
  EXPECT_FALSE(ParseBuildRecord(other));
  EXPECT_FALSE(ParseBuildRecord("KeepStalePages=True\r\n"));
}

TEST(BuildRecordTest, EachPairOfFoldersHasItsOwnRecord) {
  const std::string name = BuildRecordName("/a/in/", "/site/");
  EXPECT_EQ(name, BuildRecordName("/a/in/", "/site/"));
  EXPECT_NE(name, BuildRecordName("/b/in/", "/site/"));
  EXPECT_NE(name, BuildRecordName("/a/in/", "/site2/"));
  EXPECT_NE(BuildRecordName("/a", "b/"), BuildRecordName("/ab", "/"));
  EXPECT_TRUE(name.ends_with(".record"));
  EXPECT_EQ(name.find('/'), std::string::npos);
}

}  // namespace
}  // namespace bm
