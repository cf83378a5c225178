/*
 * Table-driven tests of the text-only path helpers, plus a check that ExecutableFolder returns an
 * absolute folder path.
 */
#include "workspace/path.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(LexicallyNormalTest, OneTextForEverySpellingOfAPlace) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/site/in", "/site/in"},
      {"/site//in/./", "/site/in"},
      {"/site/x/../in", "/site/in"},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},  // no higher than the root
      {"/a/../../b", "/b"},
      {"a/b", "a/b"},
      {"a/../../b", "../b"},  // a relative path keeps what it climbs above its start
      {"../../a", "../../a"},
      {"./", "."},
      {"a/..", "."},
      {"", "."},
  };
  // The path is streamed with each failure, so the failing row shows in the test output.
  for (const auto& c : cases) EXPECT_EQ(LexicallyNormal(c.path), c.normal) << c.path;
}

TEST(PathTest, JoiningAndTakingApart) {
  EXPECT_EQ(WithTrailingSlash("/app"), "/app/");
  EXPECT_EQ(WithTrailingSlash("/app/"), "/app/");
  EXPECT_EQ(WithTrailingSlash(""), "./");
  EXPECT_EQ(JoinPath("/out", "index.html"), "/out/index.html");
  EXPECT_EQ(JoinPath("/out/", "index.html"), "/out/index.html");
  EXPECT_EQ(JoinPath("", "index.html"), "./index.html");

  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/site/projects/shop.bkx", "/site/projects", "shop.bkx"},
      {"site/shop.bkx", "site", "shop.bkx"},
      {"New Project", ".", "New Project"},
      {"/shop.bkx", "/", "/shop.bkx"},  // the only separator is the first character
      {"/site/", "/site", ""},
      {"", ".", ""},
  };
  // FolderOf and FileNameOf are checked on the same row; "/site/" gives the folder "/site" and an
  // empty name.
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
  }
}

TEST(PathTest, TheExecutablesFolder) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  // The "./" fallback would fail this check, so the test needs readlink on /proc/self/exe to
  // succeed.
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
}

TEST(PathTest, InsideAFolderIsBelowItAndNotBesideIt) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/a/b", "/a", true},  {"/a/b/c", "/a/", true}, {"/a", "/a", false},
      {"/ab", "/a", false},  {"/a", "/a/b", false},   {"/x", "/", true},
      {"a/b", "a", true},    {"", "", false},
  };
  // "" is not inside "": the path must be longer than the folder, so a folder is never inside
  // itself.
  for (const auto& c : cases)
    EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

}  // namespace
}  // namespace bm
