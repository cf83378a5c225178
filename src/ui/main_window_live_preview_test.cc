// Output > Live Preview: the site of the project in the window served and
// shown in the browser, built again and reloaded when a setting changes in
// the window or a template is saved in the editor; stopped when it is
// turned off, another project is opened or the window closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/http_test_client.h"
#include "tests/main_window_fixture.h"
#include "tests/window_wait.h"
#include "ui/main_window.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::Get;
using testing::HttpConnection;

class LivePreviewWindowTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WriteTemplate(TemplateKind::kArticle, "article.html",
                  "<html><body>%ARTICLETEXT%</body></html>");
    WriteTemplate(TemplateKind::kIndex, "index.html",
                  "<html><body><a href=\"%URL%\">home</a>%INDEXCONTENTS%</body></html>");
    dir_.Write("Input/first.txt", "First Post\r\nHello.\r\n");
    Open();
  }

  // Turns the live preview on and waits for the browser to be opened on
  // the built site; the port it is served on, or 0.
  int TurnOn() {
    const qsizetype opened = ws_.openedAddresses.size();
    Action("mnuLivePreview")->trigger();
    if (!testing::WaitWithEvents([&] { return ws_.openedAddresses.size() > opened; })) return 0;
    const QString address = ws_.openedAddresses.back();
    EXPECT_TRUE(address.startsWith("http://127.0.0.1:")) << address.toStdString();
    EXPECT_TRUE(address.endsWith("/")) << address.toStdString();
    return address.mid(17).chopped(1).toInt();
  }

  std::string Page(int port, const std::string& path = "/") {
    HttpConnection connection(port);
    connection.Send(Get(path, port));
    return connection.Read().body;
  }

  // Listens for reloads as an open page does.
  static bool Listen(HttpConnection& events, int port) {
    return events.Send(Get("/__brindlemark/events", port)) &&
           events.ReadUntil("event: reload") != "" && events.ReadUntil("\n\n") != "";
  }

  // Waits, with the window's events going on, for a reload message. Bytes
  // already read (the end of a chunk) are dropped first, so the socket is
  // read only when something new came.
  static bool ReloadArrives(HttpConnection& events) {
    std::string received;
    return testing::WaitWithEvents([&] {
      events.buffer().clear();
      if (events.Readable(0ms)) received += events.ReadUntil("\n\n");
      return received.find("event: reload") != std::string::npos;
    });
  }
};

TEST_F(LivePreviewWindowTest, ASettingChangedInTheWindowRebuildsAndReloads) {
  const int port = TurnOn();
  ASSERT_NE(port, 0);
  EXPECT_TRUE(Action("mnuLivePreview")->isChecked());
  QLabel* label = Find<QLabel>("lblLivePreview");
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(label->text().contains(ws_.openedAddresses.back())) << label->text().toStdString();
  EXPECT_NE(Page(port).find("first-post.html"), std::string::npos) << Page(port);
  EXPECT_NE(Page(port, "/first-post.html").find("Hello."), std::string::npos);

  HttpConnection events(port);
  ASSERT_TRUE(Listen(events, port));
  Find<QLineEdit>("txtHomePage")->setText("http://example.com/");
  EXPECT_TRUE(ReloadArrives(events));
  EXPECT_NE(Page(port).find("<a href=\"http://example.com/\">home</a>"), std::string::npos)
      << Page(port);
  EXPECT_TRUE(Session().changed()) << "the project as it stands, not as saved";

  // Turned off: the server is gone, the address no longer shown.
  Action("mnuLivePreview")->trigger();
  EXPECT_FALSE(Action("mnuLivePreview")->isChecked());
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(HttpConnection(port).connected());
}

// View Site opens the preview's address while it serves, so the tab
// reloads with every build; the index page as a file once it is off.
TEST_F(LivePreviewWindowTest, ViewSiteOpensThePreviewWhileItServes) {
  const int port = TurnOn();
  ASSERT_NE(port, 0);
  const QString address = ws_.openedAddresses.back();
  QAction* view = Action("mnuViewSite");
  EXPECT_TRUE(view->isEnabled());
  view->trigger();
  EXPECT_EQ(ws_.openedAddresses.size(), 2);
  EXPECT_EQ(ws_.openedAddresses.back(), address);
  EXPECT_TRUE(ws_.openedPages.isEmpty()) << ws_.openedPages.join(" ").toStdString();

  Action("mnuLivePreview")->trigger();
  ASSERT_FALSE(Action("mnuLivePreview")->isChecked());
  view->trigger();
  EXPECT_EQ(ws_.openedPages, QStringList{QString::fromStdString(dir_ / "Output/index.html")});
  EXPECT_EQ(ws_.openedAddresses.size(), 2);
}

TEST_F(LivePreviewWindowTest, ATemplateSavedInTheEditorReloads) {
  const int port = TurnOn();
  ASSERT_NE(port, 0);
  HttpConnection events(port);
  ASSERT_TRUE(Listen(events, port));

  Button(Info(TemplateKind::kArticle).editButton)->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  editor->findChild<QPlainTextEdit*>()->setPlainText(
      "<html><body><em>%ARTICLETEXT%</em></body></html>");
  ASSERT_TRUE(editor->Save());
  EXPECT_TRUE(ReloadArrives(events));
  EXPECT_NE(Page(port, "/first-post.html").find("<em>Hello."), std::string::npos);

  // A template that breaks the build: the pages show the run's message.
  std::filesystem::remove(TemplateFolder(TemplateKind::kIndex) + "index.html");
  EXPECT_TRUE(ReloadArrives(events));
  EXPECT_TRUE(testing::WaitWithEvents(
      [&] { return Find<QLabel>("lblLivePreviewFailure")->text().contains("failed"); }));
  EXPECT_EQ(Page(port, "/first-post.html").find("<em>Hello."), std::string::npos);
}

// At the window's designed size, the address shows whole on a line of its
// own, and a failed build's reason shows in words, whole, clear of the
// buttons; it goes once a build succeeds.
TEST_F(LivePreviewWindowTest, TheAddressAndAFailureShowWholeAtTheDesignedSize) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const QWidget* client = Find<QWidget>("client");
  ASSERT_EQ(client->size(), QSize(9480, 7095) / 15) << "the designed size";
  const int port = TurnOn();
  ASSERT_NE(port, 0);

  QLabel* address = Find<QLabel>("lblLivePreview");
  QTextDocument shown;
  shown.setHtml(address->text());
  const QStringList lines = shown.toPlainText().split('\n');
  EXPECT_EQ(lines, QStringList({"Live Preview:", ws_.openedAddresses.back()}));
  for (const QString& line : lines)
    EXPECT_LE(address->fontMetrics().horizontalAdvance(line), address->contentsRect().width())
        << line.toStdString();
  EXPECT_LE(address->sizeHint().width(), address->width());
  EXPECT_LE(address->sizeHint().height(), address->height());

  std::filesystem::remove(TemplateFolder(TemplateKind::kIndex) + "index.html");
  QLabel* failure = Find<QLabel>("lblLivePreviewFailure");
  ASSERT_TRUE(testing::WaitWithEvents([&] { return failure->isVisible(); }));
  EXPECT_TRUE(failure->wordWrap());
  EXPECT_TRUE(failure->text().contains("index.html")) << failure->text().toStdString();
  EXPECT_EQ(failure->text(), "The last build failed: " + failure->toolTip()) << "the whole reason";
  EXPECT_LE(failure->heightForWidth(failure->width()), failure->height()) << "every line shows";
  for (const char* button : {"cmdStart", "cmdExit"})
    EXPECT_FALSE(failure->geometry().intersects(Find<QWidget>(button)->geometry())) << button;
  EXPECT_TRUE(client->rect().contains(failure->geometry()));
  EXPECT_FALSE(address->geometry().intersects(failure->geometry()));

  WriteTemplate(TemplateKind::kIndex, "index.html", "<html><body>%INDEXCONTENTS%</body></html>");
  EXPECT_TRUE(testing::WaitWithEvents([&] { return failure->isHidden(); }));
}

TEST_F(LivePreviewWindowTest, AnotherProjectOrTheWindowClosedStopsIt) {
  SaveUnchanged();
  const std::string project = workspace_.Folder("Projects/t.bkx");
  int port = TurnOn();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(window_->OpenProjectFile(project));
  EXPECT_FALSE(Action("mnuLivePreview")->isChecked());
  EXPECT_FALSE(HttpConnection(port).connected());

  port = TurnOn();
  ASSERT_NE(port, 0);
  window_->close();
  EXPECT_FALSE(HttpConnection(port).connected());
}

// Another output folder set in the window: served from there, on the same
// port, so the open pages find the site; one that is not there turns the
// preview off with the run's own message.
TEST_F(LivePreviewWindowTest, AnotherOutputFolderIsServedWhereThePagesAre) {
  const int port = TurnOn();
  ASSERT_NE(port, 0);
  dir_.MakeDir("Elsewhere");
  Session().SetFolder(ProjectFolder::kOutput, dir_ / "Elsewhere");
  EXPECT_TRUE(testing::WaitWithEvents([&] {
    return Page(port).find("first-post.html") != std::string::npos &&
           dir_.Exists("Elsewhere/index.html");
  })) << Page(port);
  EXPECT_TRUE(Action("mnuLivePreview")->isChecked());
  EXPECT_TRUE(Find<QLabel>("lblLivePreview")->text().contains(":" + QString::number(port) + "/"));

  ws_.AnswerMessage(MessageButton::kOk);
  Session().SetFolder(ProjectFolder::kOutput, dir_ / "Nowhere");
  ASSERT_TRUE(testing::WaitWithEvents([&] { return !ws_.messages.empty(); }));
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_FALSE(Action("mnuLivePreview")->isChecked());
  EXPECT_FALSE(Find<QLabel>("lblLivePreview")->isVisible());
  EXPECT_FALSE(HttpConnection(port).connected());
}

TEST_F(LivePreviewWindowTest, WithoutAnOutputFolderItSaysWhyAndStaysOff) {
  std::filesystem::remove_all(dir_ / "Output");
  ws_.AnswerMessage(MessageButton::kOk);
  Action("mnuLivePreview")->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_FALSE(Action("mnuLivePreview")->isChecked());
  EXPECT_FALSE(Find<QLabel>("lblLivePreview")->isVisible());
  EXPECT_TRUE(ws_.openedAddresses.isEmpty());
}

}  // namespace
}  // namespace bm
