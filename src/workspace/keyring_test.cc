#include "workspace/keyring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/session_keyring.h"
#include "tests/temp_dir.h"

namespace bm {
namespace {

TEST(KeyringTest, KeepsOnePasswordPerServerUserAndProtocolUntilForgotten) {
  const testing::SessionKeyring& session = testing::TestKeyring();
  if (!session.why().empty()) GTEST_SKIP() << session.why();
  const std::unique_ptr<Keyring> keyring = DesktopKeyring();
  const KeyringItem item{"sftp", "example.org", 2222, "writer"};
  std::string why;

  EXPECT_EQ(keyring->Find(item, &why), std::nullopt);
  EXPECT_EQ(why, "");  // none kept is no failure
  ASSERT_TRUE(keyring->Store(item, "Brindlemark: writer@example.org", "first", &why)) << why;
  ASSERT_TRUE(keyring->Store(item, "Brindlemark: writer@example.org", "sécond", &why)) << why;
  EXPECT_EQ(keyring->Find(item, &why), "sécond");

  // Each field tells items apart.
  for (const KeyringItem& other : {KeyringItem{"ftp", "example.org", 2222, "writer"},
                                   KeyringItem{"sftp", "example.com", 2222, "writer"},
                                   KeyringItem{"sftp", "example.org", 22, "writer"},
                                   KeyringItem{"sftp", "example.org", 2222, ""}})
    EXPECT_EQ(keyring->Find(other, &why), std::nullopt) << other.protocol << other.host;

  EXPECT_TRUE(keyring->Forget(item, &why)) << why;
  EXPECT_EQ(keyring->Find(item, &why), std::nullopt);
  EXPECT_TRUE(keyring->Forget(item, &why)) << why;  // forgetting none is fine
}

// Asks a keyring on a bus that is not there; exits 0 when both the look
// and the store fail with a reason.
void UseAKeyringThatIsNotThere() {
  testing::TempDir dir;
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus")).c_str(), 1);
  const std::unique_ptr<Keyring> keyring = DesktopKeyring();
  const KeyringItem item{"ftp", "example.org", 0, "writer"};
  std::string found_why;
  std::string store_why;
  const bool found = keyring->Find(item, &found_why).has_value();
  const bool stored = keyring->Store(item, "x", "secret", &store_why);
  std::fprintf(stderr, "found %d stored %d: %s / %s\n", found, stored, found_why.c_str(),
               store_why.c_str());
  std::_Exit(!found && !stored && !store_why.empty() ? 0 : 1);
}

TEST(KeyringTest, NoKeyringIsSaidAndNothingHangs) {
  // In a process of its own, since GLib keeps the first session bus it
  // reached for the life of the process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(UseAKeyringThatIsNotThere(), ::testing::ExitedWithCode(0),
              "found 0 stored 0: the keyring cannot be reached: ");
}

}  // namespace
}  // namespace bm
