// Publishing from the main window: the destination asked for and kept with
// the project, the site built and published, what would change shown
// without changing it, and mass removals asked about.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <string>

#include "tests/main_window_fixture.h"
#include "ui/main_window.h"

namespace bm {
namespace {

class PublishWindowTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WriteTemplate(TemplateKind::kArticle, "article.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
    WriteTemplate(TemplateKind::kIndex, "index.html", "<ul>%INDEXCONTENTS%</ul>");
    dir_.Write("Input/first.txt", "First Post\r\nHello.\r\n");
    dir_.Write("Input/second.txt", "Second Post\r\nWorld.\r\n");
    dir_.MakeDir("www");
  }

  // Triggers the File menu's `action`, answers the message the publish
  // ends with (`answer`) and waits for it.
  bool Trigger(const char* action, MessageButton answer = MessageButton::kOk) {
    const std::size_t told = ws_.messages.size();
    ws_.AnswerMessage(answer);
    Find<QAction>(action)->trigger();
    return WaitHandlingEvents([&] { return ws_.messages.size() > told; });
  }
  const MessageRequest& Told() const { return ws_.messages.back(); }
};

TEST_F(PublishWindowTest, PublishesWhereTheUserSaysAndShowsChangesFirstOnRequest) {
  Open();
  // No destination yet: it is asked for, and kept with the project.
  ws_.AnswerDestination(DestinationAnswer{.address = QString::fromStdString(dir_ / "www")});
  ASSERT_TRUE(Trigger("mnuPublish"));
  ASSERT_EQ(ws_.destinationRequests.size(), 1u);
  EXPECT_EQ(Session().settings().publishTo, dir_ / "www");
  EXPECT_TRUE(Session().changed());
  EXPECT_EQ(Told().title, "Published!");
  EXPECT_TRUE(Told().text.startsWith("Published to " + QString::fromStdString(dir_ / "www") +
                                     ": 3 files uploaded"))
      << Told().text.toStdString();
  EXPECT_EQ(dir_.Read("www/first-post.html"), dir_.Read("Output/first-post.html"));
  // Test Connection looks at the destination.
  const auto test = [&](const std::string& address) {
    return ws_.destinationRequests[0].test({.address = QString::fromStdString(address)});
  };
  EXPECT_EQ(test(dir_ / "www"), "Connected: 4 files are there.");  // the site and its manifest
  EXPECT_TRUE(test("gopher://x/").startsWith("No: "));
  EXPECT_EQ(test(dir_ / "www/not-yet"), "The folder does not exist yet: publishing makes it.");

  // One article gone, and its page (this workspace keeps no build record,
  // which would have removed it): Show Changes lists what would change,
  // and changes nothing.
  std::filesystem::remove(dir_ / "Input/second.txt");
  std::filesystem::remove(dir_ / "Output/second-post.html");
  ASSERT_TRUE(Trigger("mnuShowChanges"));
  EXPECT_EQ(Told().title, "Changes");
  EXPECT_EQ(Told().details, "upload index.html\nremove second-post.html\n");
  EXPECT_TRUE(dir_.Exists("www/second-post.html"));
  ASSERT_TRUE(Trigger("mnuPublish"));
  EXPECT_FALSE(dir_.Exists("www/second-post.html"));
  EXPECT_TRUE(ws_.AllAnswered());
}

TEST_F(PublishWindowTest, MassRemovalsAreAskedAbout) {
  for (int i = 0; i < 260; ++i)
    dir_.Write("Input/a" + std::to_string(i) + ".txt", "Article " + std::to_string(i) + "\r\nx");
  Open();
  Session().SetPublishTo(dir_ / "www");
  ASSERT_TRUE(Trigger("mnuPublish"));
  for (int i = 0; i < 260; ++i) {
    std::filesystem::remove(dir_ / ("Input/a" + std::to_string(i) + ".txt"));
    std::filesystem::remove(dir_ / ("Output/article-" + std::to_string(i) + ".html"));
  }

  // No: nothing is removed.
  ASSERT_TRUE(Trigger("mnuPublish", MessageButton::kNo));
  EXPECT_EQ(Told().icon, MessageIcon::kQuestion);
  EXPECT_TRUE(Told().text.startsWith("The publish would remove 260 files")) << Told().text.toStdString();
  EXPECT_TRUE(dir_.Exists("www/article-0.html"));

  // Yes: the publish goes on with them allowed.
  const std::size_t told = ws_.messages.size();
  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerMessage(MessageButton::kOk);
  Find<QAction>("mnuPublish")->trigger();
  ASSERT_TRUE(WaitHandlingEvents([&] { return ws_.messages.size() > told + 1; }));
  EXPECT_EQ(Told().title, "Published!");
  EXPECT_FALSE(dir_.Exists("www/article-0.html"));
  EXPECT_TRUE(dir_.Exists("www/first-post.html"));
}

}  // namespace
}  // namespace bm
