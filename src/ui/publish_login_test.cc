// The address's user in a field of its own and back, the password kept in
// memory for one destination, and a publish's progress in words.
#include "ui/publish_login.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(PublishLoginPartsTest, TheUserComesOutOfTheAddressAndGoesBackIn) {
  struct Case {
    const char* address;
    const char* bare;  // the address without its user
    const char* user;  // its user, decoded
  };
  const Case split[] = {
      {"sftp://me@example.org/www", "sftp://example.org/www", "me"},
      {"ftps://me@[::1]:2121/a@b", "ftps://[::1]:2121/a@b", "me"},  // an "@" in the path stays
      {"ftp://me%40home@host/", "ftp://host/", "me@home"},
      {"sftp://example.org/www", "sftp://example.org/www", ""},
      {"/srv/www@2", "/srv/www@2", ""},                          // a folder has no user
      {"sftp://me:secret@host/", "sftp://me:secret@host/", ""},  // refused later, as typed
  };
  for (const Case& c : split) {
    SCOPED_TRACE(c.address);
    const AddressAndUser parts = SplitUser(c.address);
    EXPECT_EQ(parts.address, c.bare);
    EXPECT_EQ(parts.user, c.user);
  }

  struct Join {
    const char* address;
    const char* user;
    const char* joined;
  };
  const Join joins[] = {
      {"sftp://example.org/www", "me", "sftp://me@example.org/www"},
      {"sftp://old@example.org:22/www", "new", "sftp://new@example.org:22/www"},  // the field wins
      {"sftp://old@example.org/www", "",
       "sftp://old@example.org/www"},  // one typed in the address stays
      {"ftp://host/", "me@home:x/é", "ftp://me%40home%3Ax%2F%C3%A9@host/"},
      {"ftps://[::1]/a@b", "me", "ftps://me@[::1]/a@b"},
      {"/srv/www", "me", "/srv/www"},
      {"gopher://host/", "me", "gopher://host/"},
  };
  for (const Join& c : joins) {
    SCOPED_TRACE(c.address);
    const QString joined = JoinUser(c.address, c.user);
    EXPECT_EQ(joined, c.joined);
    // What is joined splits back into the same two.
    if (joined != c.address) {
      EXPECT_EQ(SplitUser(joined).user, c.user);
    }
  }
}

TEST(PublishLoginPartsTest, AKeptPasswordServesOneDestinationOnly) {
  KeptPassword kept;
  EXPECT_EQ(kept.For("ftp://me@host/"), std::nullopt);
  kept.Keep("ftp://me@host/", "pw1");
  EXPECT_EQ(kept.For("ftp://me@host/"), "pw1");
  EXPECT_EQ(kept.For("ftp://you@host/"), std::nullopt);
  kept.ForgetUnlessFor("ftp://me@host/");
  EXPECT_EQ(kept.For("ftp://me@host/"), "pw1");
  kept.ForgetUnlessFor("ftp://me@host/other");
  EXPECT_EQ(kept.For("ftp://me@host/"), std::nullopt);
  kept.Keep("sftp://host/", "pw2");
  kept.Forget();
  EXPECT_EQ(kept.For("sftp://host/"), std::nullopt);
}

TEST(PublishLoginPartsTest, ATypedPasswordIsTakenAsUtf8AndWiped) {
  QString typed = QString::fromUtf8("pässword");
  EXPECT_EQ(TakePassword(typed), "p\xC3\xA4ssword");
  EXPECT_TRUE(typed.isEmpty());
}

TEST(PublishLoginPartsTest, ANewServerKeyIsAskedAboutWithItsFingerprintAndNoTheDefault) {
  const MessageRequest question =
      TrustKeyQuestion("example.org", "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
  EXPECT_TRUE(question.text.startsWith("The server example.org is not known to this computer"))
      << question.text.toStdString();
  EXPECT_TRUE(question.text.contains("SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU"));
  EXPECT_TRUE(question.text.contains("~/.ssh/known_hosts"));
  EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(question.defaultButton, MessageButton::kNo);
  EXPECT_EQ(question.icon, MessageIcon::kQuestion);
}

TEST(PublishLoginPartsTest, ProgressSaysFilesAndBytesThenLessForLessRoom) {
  EXPECT_EQ(PublishProgressTexts({12, 40, 1'200'000, 3'400'000}),
            QStringList({"Publishing: 12 of 40 files, 1.2 MB of 3.4 MB",
                         "12 of 40 files, 1.2 MB of 3.4 MB", "12/40 files, 1.2/3.4 MB",
                         "1.2 MB of 3.4 MB"}));
  EXPECT_EQ(PublishProgressTexts({0, 1, 0, 950}),
            QStringList({"Publishing: 0 of 1 file, 0 bytes of 950 bytes",
                         "0 of 1 file, 0 bytes of 950 bytes", "0/1 file, 0/950 bytes",
                         "0 bytes of 950 bytes"}));
  EXPECT_EQ(PublishProgressTexts({1, 2, 950, 12'500}).at(2), "1/2 files, 950 bytes/12.5 KB");
}

}  // namespace
}  // namespace bm
