// URLs, the HTTP client against scripted servers on 127.0.0.1 (https, and
// tinyproxy for tunnels), and fetch runs of one site.
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/log/log_store.h"
#include "core/settings/settings.h"
#include "core/sites/catalogue.h"
#include "core/sys/error.h"
#include "core/text/text_codec.h"
#include "net/fetch_run.h"
#include "net/http_client.h"
#include "net/source_failure.h"
#include "net/transfer_floor.h"
#include "support/http_wait.h"
#include "support/reference_log.h"
#include "support/run_to_end.h"
#include "support/settings_edits.h"
#include "support/spin_until.h"
#include "support/temp_home.h"
#include "test_server.h"
#include "tinyproxy.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::TestServer;

std::string Parts(const UrlParts& u) {
  return u.scheme + "|" + u.user + "|" + u.password + "|" + u.host + "|" + u.port + "|" + u.path;
}

TEST(Url, SplitsRequestsProxiesAndSchemeRelativeTargets) {
  const std::pair<const char*, const char*> urls[] = {
      {"http://a@b:p:x@host:1:2/a/b?c=d", "http|a@b|p:x|host:1|2|/a/b?c=d"},
      {"HTTP://host?q=/x", "HTTP|||host||?q=/x"},
      {"x-9.z+y://h", "x-9.z+y|||h||"},
      {"/cgi?to=http://x/", "http|||||/cgi?to=http://x/"},
      {"Http:page.html", "http|||||page.html"},
      {"www.example.com/cgi?u=http://x", "|||www.example.com||/cgi?u=http://x"},
  };
  for (const auto& [text, parts] : urls)
    EXPECT_EQ(Parts(ParseUrl(text)), parts) << text;
  // Other relocation targets are the relocation test's.
  EXPECT_EQ(Parts(ResolveLocation(ParseUrl("http://www.example.com:8080/a"), "//cdn.example/b")),
            "http|||cdn.example||/b");
}

// The bytes of a request with the fixture's settings; `extra` follows Pragma.
std::string Request(const std::string& first, const std::string& host,
                    const std::string& extra = "") {
  return first + " HTTP/1.0\r\nAccept: image/gif, */*\r\nUser-Agent: Mozilla/3.0\r\nHost: " + host +
         "\r\nPragma: no-cache\r\n" + extra + "\r\n";
}

// The client as the fetch run sets it up, recording the document events.
class HttpClientTest : public testing::Test {
 protected:
  HttpClientTest() {
    cli_.agent = "Mozilla/3.0";
    cli_.accept = "image/gif, */*";
    cli_.noCache = true;
    cli_.receiveStream = &body_;
    SetTransferFloorForTesting(TransferFloor{1, 10s});
    cli_.onDocBegin = [this](HttpClient&) { events_ += 'B'; };
    cli_.onDocData = [this](HttpClient& c, std::string_view) {
      events_ += c.ReceivedCount() == static_cast<int32_t>(body_.size()) ? 'D' : '?';
    };
    cli_.onDocEnd = [this](HttpClient&) { events_ += 'E'; };
  }
  ~HttpClientTest() override { SetTransferFloorForTesting(std::nullopt); }
  // A GET (or HEAD) of `url` to its end: the message of its error, "" without.
  std::string Get(const std::string& url, bool head = false) {
    cli_.url = url;
    code_ = 0;
    body_.clear();
    events_.clear();
    try {
      test::WaitForExchange(cli_, head);
      return "";
    } catch (const QuilletError& e) {
      code_ = e.code();
      return e.what();
    }
  }
  // "code text|N lines|events body|length type"; the code raised, if any.
  std::string Outcome() const {
    return std::to_string(code_ != 0 ? code_ : cli_.ResponseCode()) + " " + cli_.ResponseText() +
           "|" + std::to_string(cli_.ResponseHeader().size()) + " lines|" + events_ + " " + body_ +
           "|" + std::to_string(cli_.DocumentLength()) + " " + cli_.DocumentType();
  }

  TestServer server_;
  HttpClient cli_;
  std::string body_, events_;  // events: B, D, E for each document event
  int code_ = 0;
};

// The desktop's proxy settings are not the program's; the URL's credentials go
// to its own host only, also after a relocation.
TEST_F(HttpClientTest, SendsTheRequestLinesWithTheCredentialsAndRelocatesUpToTheLimit) {
  TestServer desktopProxy;
  const char* variables[] = {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "ALL_PROXY"};
  for (const char* name : variables)
    qputenv(name, QByteArray::fromStdString(desktopProxy.Url("")));
  cli_.proxyUsername = "proxyuser";  // not sent without a proxy
  cli_.proxyPassword = "secret";
  server_.Add("HTTP/1.0 200 OK\r\n\r\n");
  EXPECT_EQ(Get("http://site:pw@127.0.0.1:" + std::to_string(server_.Port()), true), "");
  cli_.proxy = "127.0.0.1";  // on ProxyPort
  cli_.proxyPort = std::to_string(server_.Port());
  server_.Add("HTTP/1.0 302 Found\r\nLocation: next.html\r\nContent-Length: 0\r\n\r\nignored");
  // A Location whose header never ends: the close still relocates.
  server_.Add("HTTP/1.0 301 Moved\r\nLocation: http://other.example/c\r\n");
  server_.Add("HTTP/1.0 200 OK\r\nX-Third: 1\r\n\r\nthird");
  EXPECT_EQ(Get("http://u:p@www.example.com:8080/news/today/index.html?d=/x"), "");
  EXPECT_EQ(Outcome(), "200 OK|2 lines|BDE third|-1 ");
  for (const char* name : variables)
    qunsetenv(name);
  EXPECT_EQ(desktopProxy.Connections(), 0);
  const std::string proxyAuth = "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n",
                    auth = "Authorization: Basic dTpw\r\n" + proxyAuth;
  EXPECT_EQ(server_.Requests(),
            (Lines{Request("HEAD /", "127.0.0.1", "Authorization: Basic c2l0ZTpwdw==\r\n"),
                   Request("GET http://www.example.com:8080/news/today/index.html?d=/x",
                           "www.example.com", auth),
                   Request("GET http://www.example.com:8080/news/today/next.html",
                           "www.example.com", auth),
                   Request("GET http://other.example/c", "other.example", proxyAuth)}));
  cli_.proxy.clear();
  for (const auto& [count, want] : {std::pair{20, ""}, {21, "too many relocations"}}) {
    TestServer server;
    for (int i = 0; i < count; ++i)
      server.Add("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n");
    server.Add("HTTP/1.0 200 OK\r\n\r\narrived");
    EXPECT_EQ(Get(server.Url("/")), want);
    EXPECT_EQ(server.Connections(), 21);
  }
}

TEST_F(HttpClientTest, ResponsesInAnyPiecesAndFailuresWithTheirCode) {
  // The parser's own cases are the core tests'; here what the client adds.
  const std::string limit(1000, 'a'), ok = "HTTP/1.0 200 OK\r\n";
  cli_.maxDocumentSize = 1000;
  const std::tuple<std::string, Lines, std::string> cases[] = {
      // URL ("/": the server's), response pieces 30 ms apart, Outcome()
      {"http://127.0.0.1:1", {}, "404 Connection refused (Error #111)|0 lines| |-1 "},
      {"ftp://127.0.0.1:1/", {}, "404 unsupported scheme: ftp|0 lines| |-1 "},
      {"/", {"HTTP/1.0 404 Not Found\r\n\r\n<html>gone"}, "404 Not Found|1 lines| |-1 "},
      {"/", {ok + "\r\n" + limit}, "200 OK|1 lines|BDE " + limit + "|-1 "},
      // The body up to the limit is delivered, whatever the pieces.
      {"/", {ok + "\r\n" + limit + "b"}, "404 document too large|1 lines|BD " + limit + "|-1 "},
      {"/",
       {"HTTP/1.0 200 OK\r\nContent-Length:  15 \r\nContent-Type: Text/HTML\r\n\r\n", "first",
        "secnd", "third"},
       "200 OK|3 lines|BDDDE firstsecndthird|15 text/html"},
      {"/", {"<Ht", "ml>\r\nno header"}, "0 |0 lines|BDE <Html>\r\nno header|-1 text/html"},
  };
  for (const auto& [url, pieces, want] : cases) {
    TestServer::Script script;
    for (const std::string& piece : pieces)
      script.pieces.push_back({piece, script.pieces.empty() ? 0 : 30});
    if (!pieces.empty()) server_.Add(script);
    const int before = server_.Connections();
    const std::string error = Get(url == "/" ? server_.Url(url) : url);
    EXPECT_EQ(error.empty(), code_ == 0) << want;
    EXPECT_EQ(Outcome(), want);
    EXPECT_EQ(server_.Connections() - before, pieces.empty() ? 0 : 1) << want;
  }
  // A HEAD ends with the header, though the server keeps the connection open.
  server_.Add({{{"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 0}}, false});
  EXPECT_EQ(Get(server_.Url("/"), true), "");
  EXPECT_EQ(Outcome(), "200 OK|2 lines| |1234 ");
}

// What the user is told of an exchange that delivered no document: what went
// wrong, where, and what to check, for a site and for a feed.
TEST_F(HttpClientTest, ExplainsEachProblemWithWhatToCheck) {
  const std::string net = "。ネットワークの接続と、接続設定のプロキシを確かめてください";
  const std::string feedUrl = "。フィードの URL と、接続設定のプロキシを確かめてください";
  const std::string proxy = "127.0.0.1:" + std::to_string(server_.Port());
  cli_.maxDocumentSize = 1000;
  // URL ("/": the server's), proxy, response (none: no connection), kind, explanation.
  const std::tuple<std::string, std::string, std::string, SourceKind, std::string> cases[] = {
      {"http:///x", "", "", SourceKind::kSite, "サーバー  のアドレスが見つかりません" + net},
      {"/", "", "HTTP/1.0 410 Gone\r\n\r\n", SourceKind::kSite,
       "ページが見つかりません (410)。接続設定のプロキシを確かめてください"},
      {"/", "", "HTTP/1.0 200 OK\r\n\r\n" + std::string(1001, 'a'), SourceKind::kFeed,
       "データが上限 (1000 バイト) を超えたため、取得を打ち切りました" + feedUrl},
      {"/", "", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc", SourceKind::kSite,
       "データが途中で切れました (Content-Length の長さに届く前に接続が閉じられました)" + net},
      {"https://www.example.com/", proxy, "HTTP/1.0 403 Forbidden\r\n\r\n", SourceKind::kFeed,
       "プロキシが www.example.com へのトンネル (CONNECT) を拒みました (403)。接続設定のプロキシが "
       "https の接続を通すか確かめてください"},
      {"https://www.example.com/", proxy, "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n",
       SourceKind::kFeed,
       "プロキシが www.example.com へのトンネル (CONNECT) を拒みました (407)。接続設定のプロキシの"
       "ユーザー名とパスワードを確かめてください"},
  };
  for (const auto& [url, through, response, kind, explanation] : cases) {
    if (!response.empty()) server_.Add(response);
    cli_.proxy = through;
    Get(url == "/" ? server_.Url("/") : url);
    EXPECT_EQ(Cp932ToUtf8(DownloadProblemText(cli_, kind)), explanation);
  }
}

// Less than the floor's bytes in its window fails as silence does; a steady
// transfer above the floor, or a small answer within the window, goes through.
TEST_F(HttpClientTest, TransfersBelowTheFloorTimeOutAndATrickleAtTheRequestDeadline) {
  SetTransferFloorForTesting(TransferFloor{100, 360ms});
  const std::string ok = "HTTP/1.0 200 OK\r\n\r\n";
  TestServer::Script slow{std::vector<TestServer::Piece>(100, {"y", 20}), true};  // 50 B/s
  slow.pieces.front().bytes = ok;
  TestServer::Script fast{std::vector<TestServer::Piece>(40, {std::string(20, 'z'), 20}), true};
  fast.pieces.front().bytes = ok;
  const std::pair<TestServer::Script, std::string> cases[] = {
      {slow, "Connection timed out"},
      {fast, ""},  // 1,000 B/s for 800 ms
      {{{{ok + "small", 200}}, true}, ""},
  };
  for (const auto& [script, want] : cases) {
    server_.Add(script);
    EXPECT_EQ(Get(server_.Url("/")), want);
    // The explanation's text is the feed download's test.
    EXPECT_EQ(cli_.Problem() == HttpProblem::kTooSlow, !want.empty());
  }
  EXPECT_EQ(body_, "small");
  // The deadline ends a request that trickles on above the floor.
  SetTransferFloorForTesting(TransferFloor{1, 10s});
  cli_.requestDeadline = 300ms;
  TestServer::Script trickle{std::vector<TestServer::Piece>(30, {"y", 100}), true};
  trickle.pieces.front().bytes = "HTTP/1.0 200 OK\r\n\r\n";
  server_.Add(trickle);
  EXPECT_EQ(Get(server_.Url("/")), "Connection timed out");
  EXPECT_EQ(cli_.Problem(), HttpProblem::kDeadline);
}

// The test CA trusted through QUILLET_CA_FILE; a site certified for 127.0.0.1 and localhost.
class HttpsTest : public HttpClientTest {
 protected:
  HttpsTest() { setenv("QUILLET_CA_FILE", QUILLET_TEST_CERTIFICATES "/ca.pem", 1); }
  ~HttpsTest() override { unsetenv("QUILLET_CA_FILE"); }
  TestServer site_{QUILLET_TEST_CERTIFICATES "/server"};
};

TEST_F(HttpsTest, GetsDirectlyAndThroughTheProxysTunnelWithTheLimits) {
  // Relocated from http to https and back.
  server_.Add("HTTP/1.0 302 Found\r\nLocation: https://localhost:" + std::to_string(site_.Port()) +
              "/a?b\r\n\r\n");
  site_.Add("HTTP/1.0 301 Moved\r\nLocation: " + server_.Url("/plain") + "\r\n\r\n");
  server_.Add("HTTP/1.0 200 OK\r\n\r\nback");
  EXPECT_EQ(Get(server_.Url("/")), "");
  EXPECT_EQ(Outcome(), "200 OK|1 lines|BDE back|-1 ");
  EXPECT_EQ(server_.Requests().back(), Request("GET /plain", "127.0.0.1"));
  // Through tinyproxy, on a free port, tunnelling to the site only: CONNECT with
  // the proxy's credentials, then in the tunnel the request without them.
  test::Tinyproxy proxy(site_.Port());
  cli_.proxy = "127.0.0.1:" + std::to_string(proxy.port);
  cli_.proxyUsername = "reader";
  cli_.proxyPassword = "s3cret";
  site_.Add("HTTP/1.0 200 OK\r\n\r\ntunnelled");
  EXPECT_EQ(Get(site_.Url("/c")), "");
  EXPECT_EQ(body_, "tunnelled");
  EXPECT_EQ(site_.Requests(),
            (Lines{Request("GET /a?b", "localhost"), Request("GET /c", "127.0.0.1")}));
  cli_.proxyPassword = "wrong";  // tinyproxy refuses CONNECT with 401, not 407
  EXPECT_EQ(Get(site_.Url("/")), "Unauthorized");
  EXPECT_EQ(code_, 401);
  EXPECT_EQ(site_.Connections(), 2);
  // The CONNECT request as sent; a refusal that is no HTTP error, by its status text.
  cli_.proxy = "127.0.0.1:" + std::to_string(server_.Port());
  server_.Add("HTTP/1.0 302 Found\r\n\r\n");
  EXPECT_EQ(Get("https://www.example.com/x"), "Found");
  EXPECT_EQ(code_, 404);
  EXPECT_EQ(server_.Requests().back(),
            "CONNECT www.example.com:443 HTTP/1.0\r\nHost: "
            "www.example.com:443\r\nProxy-Authorization: Basic "
            "cmVhZGVyOndyb25n\r\n\r\n");
}

TEST_F(HttpsTest, CertificatesThatFailVerificationAndHandshakesThatFailOrHang) {
  const std::string unknownCa =
      "TLS: 127.0.0.1: The issuer certificate of a locally looked up certificate could not be "
      "found";
  // The name asked for is verified, not the address connected to.
  for (const auto& [name, host, want] :
       {std::tuple{"wrong-host", "localhost",
                   "TLS: localhost: The host name did not match any of the valid hosts for this "
                   "certificate"},
        {"untrusted", "127.0.0.1", unknownCa.c_str()}}) {
    TestServer site(QUILLET_TEST_CERTIFICATES "/" + std::string(name));
    EXPECT_EQ(Get("https://" + std::string(host) + ":" + std::to_string(site.Port())), want);
  }
  // A server that speaks no TLS fails the handshake.
  const std::string plain = "https" + server_.Url("/").substr(4);
  server_.Add({{{"HTTP/1.0 200 OK\r\n\r\n", 0}}, true, true});
  EXPECT_TRUE(Get(plain).starts_with("TLS: 127.0.0.1: Error during SSL handshake: ")) << Outcome();
  // A server that accepts and says nothing: the inactivity timeout.
  server_.Add(TestServer::Script{{}, false});
  SetTransferFloorForTesting(TransferFloor{1, 300ms});
  EXPECT_EQ(Get(plain), "Connection timed out");
  unsetenv("QUILLET_CA_FILE");  // the test CA is none of the system's
  EXPECT_EQ(Get(site_.Url("/")), unknownCa);
  setenv("QUILLET_CA_FILE", QUILLET_TEST_CERTIFICATES "/ca.key", 1);
  EXPECT_EQ(Get(site_.Url("/")),
            "QUILLET_CA_FILE: no PEM certificate could be read from " QUILLET_TEST_CERTIFICATES
            "/ca.key");
  EXPECT_EQ(site_.Connections(), 0);
}

// The last progress shown as "status|amount|maximum|position" in UTF-8.
struct RecordingView : ProgressView {
  void ShowProgress(const std::string& s, const std::string& a, int m, int p) override {
    shown = Cp932ToUtf8(s + "|" + a) + "|" + std::to_string(m) + "|" + std::to_string(p);
  }
  std::string shown;
};

// A fetch run on a program folder of its own that fetches CNN's top news
// only, through `server`.
class FetchRunTest : public testing::Test {
 protected:
  FetchRunTest() {
    settings::Connection c;
    c.enabled = {};
    c.enabled[32] = true;
    c.proxy.address = "127.0.0.1:" + std::to_string(server.Port());
    test::PutConnection(c);
  }
  test::TempHome home;
  TestServer server;
  test::RecordingList list;
  RecordingView view;
  FetchRun run{list, view};
};

// One run per row: CNN's answers, then the progress shown last, the failure
// named while the run goes on, and the error that ends it.
TEST_F(FetchRunTest, TheSizeProbeGivesTheBarItsMaximumAndFailedSitesAreNamed) {
  const std::string ok = "HTTP/1.0 200 OK\r\n\r\n", size = "HTTP/1.0 200 OK\r\nContent-Length: ";
  const std::string badSize =
      "CNN.co.jp: ページの大きさ (Content-Length) が数ではありません。接続設定のプロキシを確かめて"
      "ください。詳細: '";
  const std::string done = "CNN.co.jp の取得が終了しました|";
  // A page that holds no headline is named, with what the user can do, but
  // does not count as a download that failed.
  const std::string noHeadline =
      "CNN.co.jp: "
      "見出しが見つかりません（ページの作りが変わったのかもしれません）。サイトのフィード"
      "を探すか (接続設定のフィード、quillet-cli feeds find URL)、ページとして切り出し方を書いてく"
      "ださい";
  struct Case {
    Lines answers;
    std::string shown, failure, error;
  };
  const Case cases[] = {
      // A sign is read as a number's; a size below 1 leaves the size unknown.
      {{size + "+2048\r\n\r\n", ok + "x"}, done + "0KB / 2KB|2048|1", noHeadline, ""},
      {{size + "-5\r\n\r\n", ok + "x"}, done + "0KB / 不明|-5|1", noHeadline, ""},
      {{size + "12x\r\n\r\n"}, "", "", badSize + "12x' is not a valid integer value"},
      {{size + "2147483648\r\n\r\n"}, "", "", badSize + "2147483648' is not a valid integer value"},
      {{ok, "HTTP/1.0 500 Internal Server Error\r\n\r\n"},
       "",
       "CNN.co.jp: サーバーが答えられない状態です (500)。しばらくしてから取得し直してください。"
       "詳細: Internal Server Error",
       ""},
      {{ok, ok + "nothing"}, "", noHeadline, ""},
  };
  const auto runError = [this] {
    try {
      test::RunToEnd(run, settings::ReadSettings());
    } catch (const QuilletError& e) {
      return Cp932ToUtf8(e.what());
    }
    return std::string();
  };
  for (const Case& c : cases) {
    for (const std::string& answer : c.answers)
      server.Add(answer);
    EXPECT_EQ(runError(), c.error);
    EXPECT_EQ(run.Outcome(), c.error.empty() ? RunOutcome::kCompleted : RunOutcome::kFailed);
    EXPECT_TRUE(c.shown.empty() || view.shown == c.shown) << view.shown;
    if (!c.error.empty()) continue;
    EXPECT_EQ(run.Failures().empty() ? "" : Cp932ToUtf8(run.Failures()[0]), c.failure);
    EXPECT_EQ(run.EveryDownloadFailed(), !c.failure.empty() && c.failure != noHeadline);
  }
  // 中央日報's top news, whose rules ask for a line past the page's end.
  test::PutSetting(settings::key::kCheckRouteOf[32], false);
  const auto chuou = std::find_if(Categories().begin(), Categories().end(),
                                  [](const Category& c) { return c.site == 5; });
  test::PutSetting(settings::key::kCheckRouteOf[static_cast<size_t>(chuou->index)], true);
  server.Add(ok);
  server.Add(ok + "x\r\n<td><font class=headline ><a href=\"/t\">\r\ny\r\n");
  EXPECT_EQ(
      runError(),
      "中央日報: ページから見出しを切り出せません。ページの作りが変わったか、別のページが返されま"
      "した。接続設定のプロキシを確かめてください。詳細: List index out of bounds (3)");
}

// Terminal fetches of one folder: the first takes over an ownerless lock file, the
// second waits for it, the third may wait only a second; the log keeps both runs.
TEST_F(FetchRunTest, SecondFetchOfAFolderWaitsForTheFirst) {
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n", headline = "<span class=\"headline\">";
  server.Add(head);  // CNN's front page with one top news headline, held until released
  server.Add({{{head + headline + "First run\r\n", 0, true}}, true});
  server.Add(head);
  server.Add(head + headline + "Second run\r\n");
  QProcess fetches[3];
  const auto start = [&](QProcess& fetch, const QStringList& options) {
    fetch.start(QStringLiteral(QUILLET_CLI),
                QStringList{QStringLiteral("fetch"), QStringLiteral("--home"),
                            QString::fromStdString(home.Dir())} +
                    options);
  };
  const auto ended = [&](int i) { return fetches[i].state() == QProcess::NotRunning; };
  test::WriteBytes(home.Path("quillet.lock"), "");
  std::filesystem::last_write_time(home.Path("quillet.lock"),
                                   std::filesystem::file_time_type::clock::now() - 1min);
  start(fetches[0], {QStringLiteral("--wait"), QStringLiteral("1")});
  ASSERT_TRUE(test::SpinUntil([&] { return server.Connections() == 2; }));
  start(fetches[1], {});
  start(fetches[2], {QStringLiteral("--wait"), QStringLiteral("1")});
  ASSERT_TRUE(test::SpinUntil([&] { return ended(2); }));
  EXPECT_EQ(fetches[2].exitCode(), 1);
  EXPECT_EQ(fetches[2].readAllStandardError().toStdString(),
            "他の取得が終了しないため、取得を中止しました.\n");
  EXPECT_EQ(server.Connections(), 2);
  server.Release();
  ASSERT_TRUE(test::SpinUntil([&] { return ended(0) && ended(1); }));
  EXPECT_EQ(fetches[0].exitCode() + fetches[1].exitCode(), 0);
  Lines headlines;
  for (const std::string& line : LoadLogFile(LogFilePath(32)))
    headlines.push_back(LogItemFromLine(line).headline);
  EXPECT_EQ(headlines, (Lines{"Second run", "First run"}));
}

}  // namespace
}  // namespace quillet
