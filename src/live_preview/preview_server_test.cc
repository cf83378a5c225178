/*
 * Runs a real PreviewServer on a loopback port and drives it with raw HTTP text through
 * HttpConnection, checking status codes, headers and bodies. The fixture writes a small site under
 * site/ beside files that must stay unreachable, then starts the server on a free port. Each test
 * sends hand-made requests or reads the event stream, and some call server_ methods such as Reload
 * or ShowError between reads. A test may call Start again with other options, which drops the
 * running server before the new one starts.
 */
#include "live_preview/preview_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/http_test_client.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"

namespace bm {
namespace {

using testing::Get;
using testing::HttpConnection;
using testing::HttpResponse;
using testing::TempDir;

// These bodies are compared byte for byte below. kIndex has a </body> tag for the reload script to
// go before, while kPage has none, so the script is appended at its end.
constexpr char kIndex[] = "<!DOCTYPE html>\n<html><body><h1>Home</h1></body></html>\n";
constexpr char kPage[] = "<p>A page without a body tag</p>";
constexpr char kStyle[] = "body { color: black; }\n";

// Waits up to five seconds for `condition`.
template <typename Condition>
bool Eventually(Condition condition) {
  // Polls every 2 ms and returns false if the condition never held within the five seconds. It is
  // used for counts the server changes on its own threads, such as listener_count after a stream
  // opens or a tab closes.
  return testing::WaitUntil(condition, std::chrono::seconds(5), std::chrono::milliseconds(2));
}

// A site in "site/" beside a file and a folder the server must never show,
// with links out of the site and one inside it.
class PreviewServerTest : public ::testing::Test {
 protected:
  // Everything outside site/ contains the word "secret", and RequestCases checks that no answer
  // body contains it, so a leak through any link or escape shows up.
  void SetUp() override {
    dir_.Write("secret.html", "<p>secret</p>");
    dir_.Write("outer/secret.html", "<p>secret too</p>");
    dir_.Write("site/index.html", kIndex);
    dir_.Write("site/page.html", kPage);
    dir_.Write("site/style.css", kStyle);
    dir_.Write("site/feed.xml", "<feed/>");
    dir_.Write("site/sub/index.html", "<body>sub</body>");
    dir_.Write("site/with space.html", "<body>space</body>");
    dir_.Write("site/.hidden.html", "<p>hidden</p>");
    namespace fs = std::filesystem;
    // Each link's target is resolved from the link's own folder. inside-link reaches
    // site/page.html; the others reach secret.html or outer/ by a relative path, an absolute path,
    // a folder link, from a subfolder, and as a folder's index (trap/).
    fs::create_symlink("page.html", dir_ / "site/inside-link.html");
    fs::create_symlink("../secret.html", dir_ / "site/outside-link.html");
    fs::create_symlink(dir_ / "secret.html", dir_ / "site/absolute-link.html");
    fs::create_symlink("../outer", dir_ / "site/outside-dir");
    fs::create_symlink("../secret.html", dir_ / "site/sub/index-out.html");
    dir_.MakeDir("site/trap");
    fs::create_symlink("../../secret.html", dir_ / "site/trap/index.html");
    ASSERT_EQ(::mkfifo((dir_ / "site/pipe.html").c_str(), 0600), 0);  // opening it could hang
    Start();
  }

  // Port 0 lets the server pick any free port, and port() reports it for every later request. The
  // folder and port always override what the caller passed. Resetting server_ first stops the old
  // server before the new one is started.
  void Start(PreviewServerOptions options = {}) {
    server_.reset();
    options.folder = dir_ / "site";
    options.port = 0;
    ErrorOr<std::unique_ptr<PreviewServer>> started = PreviewServer::Start(options);
    ASSERT_TRUE(started) << ErrorText(started.error());
    server_ = std::move(started).value();
    port_ = server_->port();
  }

  // Each call opens its own connection, so no request shares keep-alive state with another. `head`
  // is passed to Read for answers that carry headers but no body.
  HttpResponse Fetch(const std::string& request, bool head = false) {
    HttpConnection connection(port_);
    EXPECT_TRUE(connection.Send(request));
    return connection.Read(head);
  }

  // This is the Host value the server accepts: the loopback address with this exact port. The Host
  // cases in RequestCases refuse other names, other ports and a missing port.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // server_ is declared after dir_, so it is destroyed first and the server stops before the site
  // folder goes away.
  TempDir dir_;
  std::unique_ptr<PreviewServer> server_;
  int port_ = 0;
};

TEST_F(PreviewServerTest, RequestCases) {
  struct Case {
    const char* name;
    std::string request;
    // A set, because for escapes either refusal (403 or 404, and 400 for a raw backslash) keeps
    // the file hidden.
    std::set<int> statuses;
    std::string body_holds;  // "" for any
  };
  // Spliced into the hand-written requests below, which need a valid Host so that only the part
  // under test is wrong.
  const std::string host = "Host: " + Host() + "\r\n";
  const std::string port = std::to_string(port_);
  // Some cases edit the text this returns. The DELETE case swaps its first three characters, so it
  // relies on the text starting with GET.
  auto get = [&](const char* target) { return Get(target, port_); };
  const Case cases[] = {
      {"the index page", get("/"), {200}, "<h1>Home</h1>"},
      {"a page", get("/page.html"), {200}, kPage},
      {"a style sheet", get("/style.css"), {200}, kStyle},
      {"an escaped name", get("/with%20space.html"), {200}, "space"},
      {"a folder's index", get("/sub/"), {200}, "sub"},
      {"a folder without its slash", get("/sub"), {301}, ""},
      {"a missing page", get("/missing.html"), {404}, "Not Found"},
      {"a missing picture", get("/missing.png"), {404}, ""},
      {"a page asked for as a folder", get("/page.html/"), {404}, ""},
      {"a link inside the folder", get("/inside-link.html"), {200}, kPage},
      // Out of the folder, in every spelling.
      {"../", get("/../secret.html"), {403, 404}, ""},
      {"../ below a folder", get("/sub/../../secret.html"), {403, 404}, ""},
      {"%2e%2e/", get("/%2e%2e/secret.html"), {403, 404}, ""},
      {"%2E%2E/", get("/%2E%2E/secret.html"), {403, 404}, ""},
      {"%2e%2E/", get("/%2e%2E/secret.html"), {403, 404}, ""},
      {"..%2f", get("/..%2fsecret.html"), {403, 404}, ""},
      {"%2e%2e%2f", get("/sub/%2e%2e%2f%2e%2e%2fsecret.html"), {403, 404}, ""},
      {"backslash", get("/sub/..\\..\\secret.html"), {400, 403, 404}, ""},
      {"%5c", get("/..%5csecret.html"), {403, 404}, ""},
      {"%5C", get("/sub%5C..%5C..%5Csecret.html"), {403, 404}, ""},
      {"%00", get("/page.html%00.css"), {403, 404}, ""},
      {"a hidden file", get("/.hidden.html"), {403, 404}, ""},
      {"a link out", get("/outside-link.html"), {403, 404}, ""},
      {"an absolute link out", get("/absolute-link.html"), {403, 404}, ""},
      {"a folder link out", get("/outside-dir/secret.html"), {403, 404}, ""},
      {"a link out below a folder", get("/sub/index-out.html"), {403, 404}, ""},
      {"a folder whose index links out", get("/trap/"), {403, 404}, ""},
      {"a FIFO", get("/pipe.html"), {403, 404}, ""},
      {"a broken escape", get("/%zz"), {400}, ""},
      {"a reserved path", get("/__brindlemark/nothing"), {404}, ""},
      // Host headers: only the loopback names with this port.
      {"localhost", "GET / HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n", {200}, "Home"},
      {"[::1]", "GET / HTTP/1.1\r\nHost: [::1]:" + port + "\r\n\r\n", {200}, "Home"},
      {"a rebinding name", "GET / HTTP/1.1\r\nHost: evil.example:" + port + "\r\n\r\n", {403}, ""},
      {"another port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", {403}, ""},
      {"no port", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", {403}, ""},
      {"no Host (HTTP/1.1)", "GET / HTTP/1.1\r\n\r\n", {400, 403}, ""},
      {"no Host (HTTP/1.0)", "GET / HTTP/1.0\r\n\r\n", {403}, ""},
      {"two Hosts", "GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", {400, 403}, ""},
      // Methods.
      {"POST", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc", {405}, ""},
      {"PUT", "PUT /index.html HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", {405}, ""},
      {"DELETE", get("/index.html").replace(0, 3, "DELETE"), {405}, ""},
      {"a GET with a body", "GET / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc", {400}, ""},
      {"OPTIONS", "OPTIONS * HTTP/1.1\r\n" + host + "\r\n", {400, 405}, ""},
  };
  // Each case uses a fresh connection. An empty body_holds always passes, since find("") returns
  // 0. The last check applies to every answer, error pages included.
  for (const Case& c : cases) {
    const HttpResponse response = Fetch(c.request);
    // count is 0 or 1 here, so this holds exactly when the status is one of those listed.
    EXPECT_TRUE(c.statuses.count(response.status)) << c.name << ": status " << response.status;
    EXPECT_NE(response.body.find(c.body_holds), std::string::npos)
        << c.name << ": " << response.body;
    EXPECT_EQ(response.body.find("secret"), std::string::npos) << c.name;
  }
}

TEST_F(PreviewServerTest, AnswersCarryTheirTypeAndAreNeverCached) {
  const HttpResponse page = Fetch(Get("/index.html", port_));
  EXPECT_EQ(page.header("content-type"), "text/html");  // no charset guessed
  EXPECT_EQ(page.header("cache-control"), "no-store");
  EXPECT_EQ(Fetch(Get("/style.css", port_)).header("content-type"), "text/css");
  // The .xml file gets an Atom feed type rather than a generic XML one.
  EXPECT_EQ(Fetch(Get("/feed.xml", port_)).header("content-type"), "application/atom+xml");
  // A folder asked for without its trailing slash is redirected to the same path with the slash
  // added.
  EXPECT_EQ(Fetch(Get("/sub", port_)).header("location"), "/sub/");
  // Not "//sub/", which a browser would take for another server.
  EXPECT_EQ(Fetch(Get("//sub", port_)).header("location"), "/sub/");
  // The third argument makes Get build a POST. The 405 answer must name the methods the server
  // accepts.
  EXPECT_EQ(Fetch(Get("/index.html", port_, "POST")).header("allow"), "GET, HEAD");
}

// Content-Length must equal the GET body's length, reload script included, so HEAD reports the
// bytes GET would send. Connection: close lets ClosedByServer see the end, and an empty buffer
// then shows that no body followed.
TEST_F(PreviewServerTest, HeadAnswersWithTheHeadersOfGetAndNoBody) {
  const HttpResponse get = Fetch(Get("/index.html", port_));
  HttpConnection connection(port_);
  ASSERT_TRUE(connection.Send("HEAD /index.html HTTP/1.1\r\nHost: " + Host() +
                              "\r\nConnection: close\r\n\r\n"));
  const HttpResponse head = connection.Read(/*head=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), "text/html");
  EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size()));
  EXPECT_TRUE(connection.ClosedByServer());
  EXPECT_EQ(connection.buffer(), "") << "HEAD sent a body";
}

TEST_F(PreviewServerTest, PagesGetTheReloadScriptInTheBytesSentOnly) {
  const HttpResponse index = Fetch(Get("/index.html", port_));
  const std::size_t script = index.body.find("<script src=\"/__brindlemark/reload.js?v=");
  ASSERT_NE(script, std::string::npos) << index.body;
  // "</script>" is 9 characters, so this says </body> begins right after the script's closing tag.
  EXPECT_EQ(index.body.find("</body>"), index.body.find("</script>") + 9);
  // The script is added only to the bytes sent; the file on disk keeps its content.
  EXPECT_EQ(dir_.Read("site/index.html"), kIndex);

  const HttpResponse page = Fetch(Get("/page.html", port_));  // no </body>: at the end
  EXPECT_TRUE(page.body.starts_with(kPage));
  EXPECT_TRUE(page.body.ends_with("</script>"));
  EXPECT_EQ(dir_.Read("site/page.html"), kPage);

  EXPECT_EQ(Fetch(Get("/style.css", port_)).body, kStyle);  // not a page: untouched

  // The script the pages load is served as JavaScript and opens an EventSource on the events path.
  const HttpResponse js = Fetch(Get("/__brindlemark/reload.js", port_));
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.header("content-type"), "text/javascript");
  EXPECT_NE(js.body.find("new EventSource(\"/__brindlemark/events\")"), std::string::npos);
}

// Both requests go out in one write. The two answers are then read in turn from the same
// connection.
TEST_F(PreviewServerTest, TwoPipelinedRequestsAreAnsweredInOrder) {
  HttpConnection connection(port_);
  ASSERT_TRUE(connection.Send(Get("/style.css", port_) + Get("/page.html", port_)));
  const HttpResponse first = connection.Read();
  const HttpResponse second = connection.Read();
  EXPECT_EQ(first.status, 200);
  EXPECT_NE(first.header("connection"), "close");  // kept open for the next
  EXPECT_EQ(first.body, kStyle);
  EXPECT_EQ(second.status, 200);
  EXPECT_TRUE(second.body.starts_with(kPage));
}

// The header value is 1 << 20 = 1,048,576 bytes. The Sends after the first may fail once the
// server hangs up, so only the answer is checked. A status of 0 or any refusal passes, and the
// fetch after the block shows the server still answers.
TEST_F(PreviewServerTest, AHugeHeaderIsRefusedAndTheServerGoesOn) {
  {
    HttpConnection connection(port_);
    connection.Send("GET / HTTP/1.1\r\nHost: " + Host() + "\r\nX-Big: ");
    connection.Send(std::string(1 << 20, 'a'));  // may fail once the server hung up
    connection.Send("\r\n\r\n");
    const HttpResponse response = connection.Read();
    EXPECT_TRUE(response.status == 0 || response.status == 400 || response.status == 413 ||
                response.status == 414 || response.status == 431)
        << response.status;
  }
  EXPECT_EQ(Fetch(Get("/", port_)).status, 200);
}

// Twenty connections each send a partial request line and then stay silent.
TEST_F(PreviewServerTest, SlowAndHalfOpenClientsHoldUpNobody) {
  std::vector<std::unique_ptr<HttpConnection>> stalled;
  for (int i = 0; i < 20; ++i) {
    stalled.push_back(std::make_unique<HttpConnection>(port_));
    stalled.back()->Send("GET / HTTP/1.1\r\nHo");  // and nothing more
  }
  // A server that waited for them would not answer before the client's
  // read gives up (5 s, well under the server's 15 s for a stalled client).
  EXPECT_EQ(Fetch(Get("/", port_)).status, 200);
}

// With a limit of 4, the four open connections use up every slot. The fifth request must get no
// bytes within 200 ms. Clearing idle closes those connections, which frees the slots so the fifth
// is answered.
TEST_F(PreviewServerTest, ConnectionsBeyondTheLimitWaitUntilOthersEnd) {
  PreviewServerOptions options;
  options.maxConnections = 4;
  Start(options);
  std::vector<std::unique_ptr<HttpConnection>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<HttpConnection>(port_));
    ASSERT_TRUE(idle.back()->Send(Get("/style.css", port_)));  // kept open after
    ASSERT_EQ(idle.back()->Read().status, 200);
  }
  HttpConnection fifth(port_);  // waits in the system's queue, not taken
  ASSERT_TRUE(fifth.Send(Get("/", port_)));
  EXPECT_FALSE(fifth.Readable(std::chrono::milliseconds(200)));

  idle.clear();
  EXPECT_EQ(fifth.Read().status, 200);
}

// Idle and stalled connections, and more listening pages than are taken,
// hold up no page: the listeners beyond the limit are refused at once with
// 503 (and their connections closed), the rest listen, and a page asked
// for meanwhile is answered.
TEST_F(PreviewServerTest, IdleConnectionsAndTooManyListenersHoldUpNoPage) {
  // 200 connections: the 100 with an odd i send half a request and stall, and the 100 with an even
  // i send nothing.
  std::vector<std::unique_ptr<HttpConnection>> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<HttpConnection>(port_));
    ASSERT_TRUE(idle.back()->connected());
    if (i % 2 == 1) {
      ASSERT_TRUE(idle.back()->Send("GET / HTTP/1.1\r\nHo"));  // and no more
    }
  }
  std::vector<std::unique_ptr<HttpConnection>> listeners;
  // 150 pages ask for the event stream, more than the server takes.
  for (int i = 0; i < 150; ++i) {
    listeners.push_back(std::make_unique<HttpConnection>(port_));
    ASSERT_TRUE(listeners.back()->Send(Get("/__brindlemark/events", port_)));
  }

  // Read with a bound: a request left in the system's queue gets nothing
  // before the client gives up (5 s).
  const auto asked = std::chrono::steady_clock::now();
  const HttpResponse page = Fetch(Get("/", port_));
  ASSERT_EQ(page.status, 200);
  // The page must be answered within 2 s, well before the client's 5 s read bound, so it did not
  // wait behind any listener.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));

  int streams = 0, refused = 0;
  for (auto& listener : listeners) {
    // Only the headers are read, since a kept stream never ends. A stream counts once its first
    // reload event arrives.
    const HttpResponse answer = listener->Read(/*head=*/true);
    if (answer.status == 200 && listener->ReadUntil("event: reload") != "") ++streams;
    if (answer.status == 503 && listener->ClosedByServer()) ++refused;
  }
  // The test expects 64 kept streams and 150 − 64 = 86 refused with 503 and a closed connection.
  // Afterwards the server must still serve a file.
  EXPECT_EQ(streams, 64);
  EXPECT_EQ(refused, 150 - 64);
  EXPECT_EQ(server_->listener_count(), 64u);
  EXPECT_EQ(Fetch(Get("/style.css", port_)).body, kStyle);
}

TEST_F(PreviewServerTest, AListeningPageHearsOfAReload) {
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  const HttpResponse head = events.Read(/*head=*/true);  // the stream goes on
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), "text/event-stream");
  // The first event names the version of the site that pages are sent with.
  const std::string page = Fetch(Get("/", port_)).body;
  // Adding 3 skips "?v=", and the version runs up to the closing quote: for `?v=abc"` it is "abc".
  const std::size_t v = page.find("?v=") + 3;
  const std::string version = page.substr(v, page.find('"', v) - v);
  // The first event on a new stream carries the version the pages are sent with, so a page that
  // missed a change sees it at once.
  EXPECT_NE(events.ReadUntil("data: " + version + "\n\n"), "");
  // Waits until the server counts the stream before Reload, so the event is not sent before the
  // listener is registered.
  ASSERT_TRUE(Eventually([&] { return server_->listener_count() == 1; }));

  // Reload must send a reload event whose data is a new version, not the one read before.
  server_->Reload();
  const std::string next = events.ReadUntil("\n\n");
  EXPECT_NE(next.find("event: reload\n"), std::string::npos) << next;
  EXPECT_EQ(next.find("data: " + version + "\n"), std::string::npos) << next;
  EXPECT_NE(next.find("data: "), std::string::npos) << next;
}

TEST_F(PreviewServerTest, AFailedBuildShowsItsMessageUntilTheNextReload) {
  HttpConnection events(port_);
  ASSERT_TRUE(events.Send(Get("/__brindlemark/events", port_)));
  ASSERT_NE(events.ReadUntil("\n\n"), "");  // the first event

  // The message includes <, >, & and quotes, so the checks below show it is HTML-escaped in the
  // page.
  server_->ShowError("line 3: <b>broken</b> & \"gone\"");
  EXPECT_NE(events.ReadUntil("event: reload"), "") << "open pages reload to show it";
  EXPECT_TRUE(server_->showing_error());
  // Every page target, a missing one included, gets the 500 error page with the reload script
  // while the error is shown.
  for (const char* target : {"/", "/index.html", "/sub/", "/missing.html"}) {
    const HttpResponse page = Fetch(Get(target, port_));
    EXPECT_EQ(page.status, 500) << target;
    EXPECT_NE(page.body.find("line 3: &lt;b&gt;broken&lt;/b&gt; &amp; &quot;gone&quot;"),
              std::string::npos) << page.body;
    EXPECT_NE(page.body.find("/__brindlemark/reload.js?v="), std::string::npos) << target;
  }
  // Only pages are replaced by the error; a style sheet is still served unchanged.
  EXPECT_EQ(Fetch(Get("/style.css", port_)).body, kStyle);  // the rest is served as ever

  // The next Reload clears the error, tells listeners to reload, and pages are served normally
  // again.
  server_->Reload();
  EXPECT_NE(events.ReadUntil("event: reload"), "");
  EXPECT_FALSE(server_->showing_error());
  const HttpResponse page = Fetch(Get("/", port_));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<h1>Home</h1>"), std::string::npos);
}

TEST_F(PreviewServerTest, FiftyListeningTabsAllReloadAndClosedOnesAreFreed) {
  PreviewServerOptions options;
  // A 20 ms heartbeat makes the server write to idle streams often. A write to a closed tab fails,
  // which frees its stream, so the count below falls to 0 quickly.
  options.heartbeat = std::chrono::milliseconds(20);
  Start(options);
  std::vector<std::unique_ptr<HttpConnection>> tabs;
  for (int i = 0; i < 50; ++i) {
    tabs.push_back(std::make_unique<HttpConnection>(port_));
    ASSERT_TRUE(tabs.back()->Send(Get("/__brindlemark/events", port_)));
    ASSERT_NE(tabs.back()->ReadUntil("event: reload"), "");
  }
  ASSERT_TRUE(Eventually([&] { return server_->listener_count() == 50; }));
  EXPECT_EQ(Fetch(Get("/", port_)).status, 200);  // they block nothing

  server_->Reload();
  for (auto& tab : tabs) EXPECT_NE(tab->ReadUntil("event: reload"), "");

  for (auto& tab : tabs) tab->Close();
  EXPECT_TRUE(Eventually([&] { return server_->listener_count() == 0; }))
      << server_->listener_count() << " closed tabs still held";
}

// With exactPort set, asking for the running server's port fails with kPortInUse and a readable
// message. Without it, the server takes a higher free port instead.
TEST_F(PreviewServerTest, PortsTakenAndFreed) {
  const int taken = port_;
  PreviewServerOptions options;
  options.folder = dir_ / "site";
  options.port = taken;
  options.exactPort = true;
  ErrorOr<std::unique_ptr<PreviewServer>> refused = PreviewServer::Start(options);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, LivePreviewError::Kind::kPortInUse);
  EXPECT_EQ(ErrorText(refused.error()), "port " + std::to_string(taken) + " is already in use");

  options.exactPort = false;  // the next free one instead
  ErrorOr<std::unique_ptr<PreviewServer>> next = PreviewServer::Start(options);
  ASSERT_TRUE(next) << ErrorText(next.error());
  EXPECT_GT(next.value()->port(), taken);
  EXPECT_EQ(next.value()->address(),
            "http://127.0.0.1:" + std::to_string(next.value()->port()) + "/");

  // Destroying the first server frees its port, so an exact start on that port then succeeds.
  server_.reset();  // its port is free again
  options.exactPort = true;
  ErrorOr<std::unique_ptr<PreviewServer>> again = PreviewServer::Start(options);
  EXPECT_TRUE(again) << ErrorText(again.error());
}

// A folder that does not exist is refused at start. The message names the path and the system's
// reason.
TEST_F(PreviewServerTest, AMissingFolderIsNotServed) {
  PreviewServerOptions options;
  options.folder = dir_ / "nowhere";
  options.port = 0;
  ErrorOr<std::unique_ptr<PreviewServer>> refused = PreviewServer::Start(options);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, LivePreviewError::Kind::kCannotServeFolder);
  EXPECT_EQ(ErrorText(refused.error()),
            "cannot serve " + (dir_ / "nowhere") + ": No such file or directory");
}

}  // namespace
}  // namespace bm
