/*
 * Tests that manifests read back exactly as written, that every cut or single-byte change is
 * refused, that names leaving the site folder are refused on reading, and that content hashes
 * ignore how the bytes are split.
 */
#include "publish/manifest.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

Manifest Sample() {
  Manifest manifest;
  manifest.Put({"index.html", 0x0123456789abcdefULL, 3500, 1765584000});
  manifest.Put({"img/a b%.png", 7, 0, 0});
  // Line break, carriage return and control bytes exercise escaping, the all-ones hash the full
  // hex width, and -5 the signed time field.
  manifest.Put({std::string("odd\nname\r\x01\x7f.txt"), 0xffffffffffffffffULL, 1, -5});
  return manifest;
}

TEST(ManifestTest, ReadsBackWhatWasWritten) {
  for (const Manifest& manifest : {Manifest{}, Sample()}) {
    const std::optional<Manifest> read = ParseManifest(SerializeManifest(manifest));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, manifest);
  }
  // Kept in order, each name once.
  Manifest manifest = Sample();
  manifest.Put({"index.html", 1, 2, 3});
  manifest.Remove("img/a b%.png");
  ASSERT_EQ(manifest.files.size(), 2u);
  EXPECT_EQ(manifest.Find("index.html")->hash, 1u);
  EXPECT_EQ(manifest.Find("img/a b%.png"), nullptr);
}

TEST(ManifestTest, AnythingButAWholeManifestIsNone) {
  const std::string bytes = SerializeManifest(Sample());
  // Every prefix is refused, down to the empty one and the one lacking only its final newline.
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(ParseManifest(std::string_view(bytes).substr(0, size))) << size;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // Flipping bit 0x20 changes letter case or turns digits and newlines into other bytes, so each
    // position breaks either the format or the check.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_FALSE(ParseManifest(changed)) << at;
  }
}

TEST(ManifestTest, NamesThatLeaveTheFolderAreRefused) {
  // Whoever can write the server's manifest must not make a publish remove
  // a file outside the site.
  for (const char* name : {"../etc/passwd", "/etc/passwd", "a/../../b", "a//b", "./a"}) {
    Manifest manifest;
    // Pushed directly rather than through Put; the writer emits any name, and only ParseManifest
    // refuses these.
    manifest.files.push_back({name, 1, 1, 0});
    EXPECT_FALSE(ParseManifest(SerializeManifest(manifest))) << name;
  }
}

TEST(ManifestTest, TheHashIsOfTheBytesHoweverTheyAreFed) {
  ContentHasher whole, parts;
  whole.Add("the quick brown fox");
  parts.Add("the quick ");
  parts.Add("");
  parts.Add("brown fox");
  EXPECT_EQ(whole.Finish(), parts.Finish());
  ContentHasher other;
  other.Add("the quick brown fix");
  EXPECT_NE(whole.Finish(), other.Finish());
}

}  // namespace
}  // namespace bm
