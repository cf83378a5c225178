#include "publish/destination.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(DestinationTest, AddressesAndWhatTheyName) {
  using enum DestinationKind;
  const struct {
    std::string_view address;
    Destination destination;
  } cases[] = {
      {"sftp://me@example.org/var/www/site", {kSftp, "me", "example.org", 0, "/var/www/site"}},
      {"SFTP://example.org:2222", {kSftp, "", "example.org", 2222, "/"}},
      {"ftp://web%40host@ftp.example.org/public%20html/",
       {kFtp, "web@host", "ftp.example.org", 0, "/public html/"}},
      {"ftps://[::1]:2121/site", {kFtps, "", "::1", 2121, "/site"}},
      {"/srv/www/site", {kFolder, "", "", 0, "/srv/www/site"}},
      {"file:///mnt/share/my%20site", {kFolder, "", "", 0, "/mnt/share/my site"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto parsed = ParseDestination(c.address);
    ASSERT_TRUE(std::holds_alternative<Destination>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<Destination>(parsed), c.destination);
  }
  EXPECT_EQ(DestinationText(std::get<Destination>(ParseDestination("ftps://u@[::1]:21/a"))),
            "ftps://u@[::1]:21/a");
}

TEST(DestinationTest, WhatNamesNoDestinationSaysWhy) {
  const struct {
    std::string_view address;
    std::string_view says;
  } cases[] = {
      {"", "no destination"},
      {"sftp://me:secret@example.org/site", "password"},
      {"http://example.org/", "no way to publish"},
      {"sftp:///site", "no host"},
      {"ftp://host:0/", "1 to 65535"},
      {"ftp://host:99999/", "1 to 65535"},
      {"ftp://host:21x/", "no number"},
      {"sftp://[::1/site", "never closed"},
      {"ftp://host/a%2", "broken"},
      {"ftp://host/a%00b", "broken"},
      {"file://relative/path", "file:///"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto parsed = ParseDestination(c.address);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(c.says), std::string::npos)
        << std::get<std::string>(parsed);
  }
}

}  // namespace
}  // namespace bm
