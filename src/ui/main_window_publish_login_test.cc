// Logging in to where the site is published, from the main window, against
// a real FTP server on loopback (tests/ftp_server.h): the password asked
// while publishing, or typed in the Publish To dialog and kept in the
// keyring or for the window alone, Test Connection, and questions that the
// window closes on. And how far a publish is, and its Cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "publish/open_remote.h"
#include "tests/ftp_server.h"
#include "tests/main_window_fixture.h"
#include "tests/session_keyring.h"
#include "ui/main_window.h"
#include "workspace/keyring.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::kFtpPassword;

// The site the tests publish: two articles and the index page.
class PublishSiteTest : public testing::MainWindowTest {
 protected:
  void WriteSite() {
    WriteTemplate(TemplateKind::kArticle, "article.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    WriteTemplate(TemplateKind::kIndex, "index.html", "<ul>%INDEXCONTENTS%</ul>");
    const auto article = [&](const std::string& name, const std::string& text) {
      if (InMemory())
        memory_.AddFile("/app/Input/" + name, text);
      else
        dir_.Write("Input/" + name, text);
    };
    article("first.txt", "First Post\r\nHello.\r\n");
    article("second.txt", "Second Post\r\nWorld.\r\n");
  }

  // Triggers the File menu's `action`, answers the message the publish
  // ends with and waits for it.
  bool Trigger(const char* action) {
    const std::size_t told = ws_.messages.size();
    ws_.AnswerMessage(MessageButton::kOk);
    Action(action)->trigger();
    return WaitHandlingEvents([&] { return ws_.messages.size() > told; });
  }
  const MessageRequest& Told() const { return ws_.messages.back(); }
};

class PublishLoginTest : public PublishSiteTest {
 protected:
  void SetUp() override {
    PublishSiteTest::SetUp();
    if (!testing::HasPyftpdlib())
      GTEST_SKIP() << "python3-pyftpdlib is not installed (make test installs it)";
    server_ = std::make_unique<testing::FtpServer>(server_dir_, false);
    ASSERT_NE(server_->port(), 0) << server_->Log();
    WriteSite();
  }

  std::string Port() const { return std::to_string(server_->port()); }
  // The server's address for `path`, without a user and with one.
  QString Bare(const std::string& path = "/site") const {
    return QString::fromStdString("ftp://127.0.0.1:" + Port() + path);
  }
  std::string Address(const std::string& path = "/site") const {
    return "ftp://web@127.0.0.1:" + Port() + path;
  }
  KeyringItem Item() const { return {"ftp", "127.0.0.1", server_->port(), "web"}; }

  // The Publish To dialog, left with `answer`.
  void PublishTo(const DestinationAnswer& answer) {
    ws_.AnswerDestination(answer);
    Action("mnuPublishTo")->trigger();
  }
  // The page as the server holds it, or "" when it has none.
  std::string Served(const std::string& page, const std::string& path = "/site") const {
    return testing::ReadWholeFile(server_->home() + path + "/" + page);
  }
  int PasswordsAsked() const { return static_cast<int>(ws_.passwordQuestions.size()); }

  testing::TempDir server_dir_;
  std::unique_ptr<testing::FtpServer> server_;
};

TEST_F(PublishLoginTest, APasswordAskedWhilePublishingReachesTheServerAndIsNotKept) {
  Open();
  Session().SetPublishTo(Address());
  ws_.AnswerPassword(QString(kFtpPassword));
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().title, "Published!") << Told().text.toStdString();
  ASSERT_EQ(PasswordsAsked(), 1);
  EXPECT_EQ(ws_.passwordQuestions[0].text,
            QString::fromStdString("Password for " + Address() + ":"));
  EXPECT_EQ(Served("first-post.html"), dir_.Read("Output/first-post.html"));
  EXPECT_EQ(memory_keyring_.finds(), 1);  // the keyring was asked first

  // Used once: the next publish asks again.
  ws_.AnswerPassword(QString(kFtpPassword));
  ASSERT_TRUE(Trigger("mnuShowChanges"));
  EXPECT_EQ(Told().title, "Changes") << Told().text.toStdString();
  EXPECT_EQ(PasswordsAsked(), 2);
}

TEST_F(PublishLoginTest, ACancelledPasswordQuestionStopsThePublish) {
  Open();
  Session().SetPublishTo(Address());
  ws_.AnswerPassword(std::nullopt);
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().text, QString::fromStdString("Publish cancelled: no password was given for " +
                                                Address() + "."));
  EXPECT_FALSE(std::filesystem::exists(server_->home() + "/site"));
  EXPECT_TRUE(Action("mnuPublish")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("cmdCancel")->isVisible());
}

TEST_F(PublishLoginTest, TheDialogShowsTheUserApartAndWritesItIntoTheAddress) {
  Open();
  Session().SetPublishTo(Address());
  PublishTo({.address = Bare(), .user = "me@home"});
  ASSERT_EQ(ws_.destinationRequests.size(), 1u);
  EXPECT_EQ(ws_.destinationRequests[0].address, Bare());
  EXPECT_EQ(ws_.destinationRequests[0].user, "web");
  EXPECT_EQ(Shown().publishTo, "ftp://me%40home@127.0.0.1:" + Port() + "/site");
  // A user typed into the address, the field left empty, stays.
  PublishTo({.address = QString::fromStdString(Address())});
  EXPECT_EQ(Shown().publishTo, Address());
}

TEST_F(PublishLoginTest, APasswordNotRememberedServesThisWindowUntilTheDestinationChanges) {
  Open();
  PublishTo({.address = Bare(), .user = "web", .password = kFtpPassword});
  EXPECT_EQ(Shown().publishTo, Address());
  EXPECT_EQ(memory_keyring_.KeptFor(Item()), std::nullopt);
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().title, "Published!") << Told().text.toStdString();
  ASSERT_TRUE(Trigger("mnuShowChanges"));
  EXPECT_EQ(PasswordsAsked(), 0);
  EXPECT_EQ(memory_keyring_.finds(), 0);

  // Another destination: the password is forgotten, and not used there.
  PublishTo({.address = Bare("/other"), .user = "web"});
  ws_.AnswerPassword(QString(kFtpPassword));
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(PasswordsAsked(), 1);
  EXPECT_EQ(Served("index.html", "/other"), dir_.Read("Output/index.html"));
  // Nor when the first comes back.
  PublishTo({.address = Bare(), .user = "web"});
  ws_.AnswerPassword(QString(kFtpPassword));
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(PasswordsAsked(), 2);
}

TEST_F(PublishLoginTest, ARememberedPasswordGoesToTheKeyringOrServesTheWindowWhenItCannot) {
  Open();
  PublishTo({.address = Bare(), .user = "web", .password = kFtpPassword, .rememberPassword = true});
  const std::optional<testing::MemoryKeyring::Kept> kept = memory_keyring_.KeptFor(Item());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->password, kFtpPassword);
  EXPECT_EQ(kept->label, "Brindlemark: web@127.0.0.1");
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().title, "Published!") << Told().text.toStdString();
  EXPECT_EQ(PasswordsAsked(), 0);

  // A keyring that cannot keep it: the user is told, and this window
  // uses the password all the same.
  memory_keyring_.Forget(Item(), nullptr);
  memory_keyring_.FailStoring("the keyring is locked");
  ws_.AnswerMessage(MessageButton::kOk);
  PublishTo({.address = Bare(), .user = "web", .password = kFtpPassword, .rememberPassword = true});
  EXPECT_TRUE(Told().text.startsWith(
      "The password could not be kept in the keyring: the keyring is locked."))
      << Told().text.toStdString();
  EXPECT_EQ(Told().icon, MessageIcon::kExclamation);
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().title, "Published!") << Told().text.toStdString();
  EXPECT_EQ(PasswordsAsked(), 0);
}

TEST_F(PublishLoginTest, TestConnectionTriesTheTypedPasswordThenTheKeyrings) {
  Open();
  ws_.AnswerDestination(std::nullopt);
  Action("mnuPublishTo")->trigger();
  ASSERT_EQ(ws_.destinationRequests.size(), 1u);
  const auto test = ws_.destinationRequests[0].test;
  const struct {
    const char* what;
    const char* typed;
    const char* kept;  // in the keyring; nullptr: none
    bool connects;
  } cases[] = {
      {"the typed one", kFtpPassword, nullptr, true},
      {"a wrong typed one", "wrong", nullptr, false},
      {"none at all", "", nullptr, false},
      {"none typed, the keyring's", "", kFtpPassword, true},
      {"a wrong typed one before the keyring's", "wrong", kFtpPassword, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    memory_keyring_.Forget(Item(), nullptr);
    if (c.kept) memory_keyring_.Store(Item(), "test", c.kept, nullptr);
    const QString found = test({.address = Bare(), .user = "web", .password = c.typed});
    if (c.connects)
      EXPECT_EQ(found, "Connected: 0 files are there.");
    else
      EXPECT_TRUE(found.startsWith("No: 127.0.0.1: ")) << found.toStdString();
  }
  EXPECT_EQ(PasswordsAsked(), 0);  // Test Connection asks for none
}

// The window closes while the question is on the screen: the publish ends
// unanswered, and the answer given after is dropped.
TEST_F(PublishLoginTest, ClosingTheWindowWhileAPasswordIsAskedEndsThePublish) {
  Open();
  Session().SetPublishTo(Address());
  SaveUnchanged();
  ws_.AnswerPassword([this]() -> std::optional<QString> {
    window_->close();
    return QString(kFtpPassword);
  });
  Action("mnuPublish")->trigger();
  ASSERT_TRUE(WaitHandlingEvents([&] { return PasswordsAsked() == 1; }));
  EXPECT_FALSE(window_->isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(ws_.messages.empty());  // no outcome is told
  EXPECT_FALSE(std::filesystem::exists(server_->home() + "/site"));
}

// The window goes while the question waits to be asked: it is never asked,
// and the window does not wait for its answer.
TEST_F(PublishLoginTest, DestroyingTheWindowWhileAPasswordWaitsToBeAskedEndsThePublish) {
  Open();
  Session().SetPublishTo(Address());
  SaveUnchanged();
  Action("mnuPublish")->trigger();
  // The window's events are not handled: the publish builds the site, is
  // refused the login, and asks.
  ASSERT_TRUE(testing::WaitUntil(
      [&] { return server_->Log().find("failed login") != std::string::npos; }, 20s, 5ms))
      << server_->Log();
  std::this_thread::sleep_for(50ms);
  window_.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(PasswordsAsked(), 0);
  EXPECT_TRUE(ws_.messages.empty());
}

// The desktop's keyring (GNOME Keyring on a private bus): the password
// remembered from the dialog is read back by the publish.
TEST_F(PublishLoginTest, TheDesktopKeyringGivesARememberedPasswordToThePublish) {
  const testing::SessionKeyring& session = testing::TestKeyring();
  if (!session.why().empty()) GTEST_SKIP() << session.why();
  const std::unique_ptr<Keyring> desktop = DesktopKeyring();
  keyring_ = desktop.get();
  Open();
  PublishTo({.address = Bare(), .user = "web", .password = kFtpPassword, .rememberPassword = true});
  EXPECT_EQ(desktop->Find(Item(), nullptr), kFtpPassword);
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_EQ(Told().title, "Published!") << Told().text.toStdString();
  EXPECT_EQ(PasswordsAsked(), 0);
  EXPECT_EQ(Served("index.html"), dir_.Read("Output/index.html"));
  window_.reset();
  EXPECT_TRUE(desktop->Forget(Item(), nullptr));
}

// ---------------------------------------------------------------------------
// How far a publish is, and its Cancel

// Holds the publish at its second upload until let go.
class UploadGate {
 public:
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [&] { return open_; });
  }
  bool Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

class PublishProgressTest : public PublishSiteTest {
 protected:
  void SetUp() override {
    PublishSiteTest::SetUp();
    UseMemory();
    WriteSite();
    memory_.AddDir("/www");
    memory_.SetBeforeEach([this](MemoryFileSystem::Op op, const std::string& path) {
      if (op == MemoryFileSystem::Op::kWrite && path.starts_with("/www/.brindlemark-upload-") &&
          ++uploads_ == 2)
        gate_.Pass();
    });
  }
  void TearDown() override {
    gate_.Open();
    PublishSiteTest::TearDown();
    memory_.SetBeforeEach(nullptr);
  }

  std::atomic<int> uploads_ = 0;
  UploadGate gate_;
};

TEST_F(PublishProgressTest, TheBarShowsFilesAndBytesAndCancelStopsThePublish) {
  Open();
  Session().SetPublishTo("/www");
  Action("mnuPublish")->trigger();
  auto* bar = Find<QProgressBar>("prgRun");
  // One file is up, the next one waits.
  ASSERT_TRUE(WaitHandlingEvents([&] {
    return gate_.Waiting() && bar->toolTip().startsWith("Publishing: 1 of 3 files, ");
  })) << bar->toolTip().toStdString();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(bar->value(), bar->maximum());
  // What the bar says is the tip, or as much of it as has room, or the
  // same in short.
  EXPECT_TRUE(bar->format().startsWith("1/3 files, ") || bar->toolTip().endsWith(bar->format()))
      << bar->format().toStdString();

  auto* cancel = Find<QPushButton>("cmdCancel");
  ASSERT_TRUE(cancel->isVisible());
  ws_.AnswerMessage(MessageButton::kOk);
  cancel->click();
  gate_.Open();
  ASSERT_TRUE(WaitHandlingEvents([&] { return !ws_.messages.empty(); }));
  EXPECT_TRUE(Told().text.startsWith("Publish cancelled!")) << Told().text.toStdString();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(bar->toolTip().isEmpty());
}

}  // namespace
}  // namespace bm
