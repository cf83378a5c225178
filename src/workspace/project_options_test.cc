// The options a project file keeps after its fourteen lines.
#include <gtest/gtest.h>

#include "workspace/project_file.h"

namespace bm {
namespace {

constexpr std::string_view kFourteenLines =
    " 1 \r\n 0 \r\n/site/in\r\n/site/out\r\n 0 \r\nhtml\r\n 16777215 \r\nhttp://x/\r\n"
    "False\r\nTrue\r\nHyphenated (sample-keyword.html)\r\nNo Snippets\r\nclassic.html\r\n"
    "plain.html\r\n";

std::variant<ProjectSettings, ProjectFileError> Parse(std::string_view bytes) {
  return ParseProjectFile(bytes, 3, 2);
}

TEST(ProjectOptionsTest, AnOptionOffByDefaultIsNotWritten) {
  ProjectSettings settings;
  settings.articleTemplate = 1;
  settings.indexTemplate = 0;
  settings.inputFolder = "/site/in";
  settings.outputFolder = "/site/out";
  settings.homePageUrl = "http://x/";
  const TemplateNames names{"classic.html", "plain.html"};
  EXPECT_EQ(FormatProjectFile(settings, names), kFourteenLines);

  settings.keepStalePages = true;
  settings.feedAndSitemap = true;
  settings.publishFuture = true;
  settings.pageSize = 10;
  const std::string file = FormatProjectFile(settings, names);
  EXPECT_EQ(file, std::string(kFourteenLines) +
                      "KeepStalePages=True\r\nFeedAndSitemap=True\r\nPublishFuture=True\r\n"
                      "PageSize=10\r\n");
  const auto read = Parse(file);
  ASSERT_TRUE(std::holds_alternative<ProjectSettings>(read));
  EXPECT_EQ(std::get<ProjectSettings>(read), settings);
}

TEST(ProjectOptionsTest, OptionsAreReadInAnyOrderAndUnknownNamesPassUnread) {
  struct Case {
    std::string_view options;
    bool keep, newest, feed;
  };
  const Case cases[] = {
      {"", false, false, false},
      {"NewestFirst=True\r\n", false, true, false},
      {"FeedAndSitemap=True\nKeepStalePages=True\n", true, false, true},
      {"KeepStalePages = 1 \r\nKeepStalePages=False\r\n", false, false, false},
      {"SomethingNewer=42\r\nnot an option\r\n\r\nNewestFirst=True", false, true, false},
      // Names are the program's own spelling: another case is another name.
      {"newestfirst=True\r\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const auto read = Parse(std::string(kFourteenLines) + std::string(c.options));
    ASSERT_TRUE(std::holds_alternative<ProjectSettings>(read));
    const ProjectSettings& s = std::get<ProjectSettings>(read);
    EXPECT_EQ(s.keepStalePages, c.keep);
    EXPECT_EQ(s.newestFirst, c.newest);
    EXPECT_EQ(s.feedAndSitemap, c.feed);
  }
}

TEST(ProjectOptionsTest, ThePublishDestinationIsKeptWithoutAPassword) {
  ProjectSettings settings;
  settings.publishTo = "sftp://me@example.org:2222/var/www/site";
  const std::string file = FormatProjectFile(settings, {});
  EXPECT_NE(file.find("\r\nPublishTo=sftp://me@example.org:2222/var/www/site\r\n"),
            std::string::npos);
  const auto read = ParseProjectFile(file, 3, 2);
  ASSERT_TRUE(std::holds_alternative<ProjectSettings>(read));
  EXPECT_EQ(std::get<ProjectSettings>(read).publishTo, settings.publishTo);
  EXPECT_FALSE(UnstorableSetting(settings));

  for (const char* unstorable : {"ftp://me:secret@example.org/site", "ftps://a:@h/",
                                 " /srv/site", "/srv/site\r\nNewestFirst=True"}) {
    settings.publishTo = unstorable;
    const std::optional<UnstorableText> why = UnstorableSetting(settings);
    ASSERT_TRUE(why) << unstorable;
    EXPECT_EQ(why->setting, "publish destination");
  }
  // Nor is one read from a project file.
  for (const std::string& line : {std::string("PublishTo=ftp://me:secret@example.org/site"),
                                 std::string("PublishTo=/srv/a\0b", 19)}) {
    const auto read = ParseProjectFile(FormatProjectFile(ProjectSettings{}, {}) + line + "\r\n", 3, 2);
    ASSERT_TRUE(std::holds_alternative<ProjectFileError>(read)) << line;
    EXPECT_NE(std::get<ProjectFileError>(read).reason.find("PublishTo"), std::string::npos);
  }
  // A user name alone, or an "@" in the path, is no password.
  for (const char* storable : {"sftp://me@h/p", "/srv/a:b@c", "ftp://h/x:y@z"}) {
    settings.publishTo = storable;
    EXPECT_FALSE(UnstorableSetting(settings)) << storable;
  }
}

TEST(ProjectOptionsTest, AKnownOptionWithAnUnreadableValueIsRefusedNamingItsLine) {
  for (const std::string_view bad : {"KeepStalePages=maybe", "PageSize=-1", "PageSize=ten",
                                     "PageSize=100001"}) {
    SCOPED_TRACE(bad);
    const auto read =
        Parse(std::string(kFourteenLines) + "NewestFirst=True\r\n" + std::string(bad) + "\r\n");
    const auto* error = std::get_if<ProjectFileError>(&read);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, 16);
    const std::string_view name = bad.substr(0, bad.find('='));
    const std::string_view value = bad.substr(bad.find('=') + 1);
    EXPECT_NE(error->reason.find(name), std::string::npos);
    EXPECT_NE(error->reason.find("\"" + std::string(value) + "\""), std::string::npos);
  }
  const auto read = Parse(std::string(kFourteenLines) + "PageSize= 25 \r\n");
  ASSERT_TRUE(std::holds_alternative<ProjectSettings>(read));
  EXPECT_EQ(std::get<ProjectSettings>(read).pageSize, 25);
}

}  // namespace
}  // namespace bm
