#include "http/http_client.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "test_server.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ClosedPort;
using test::TestServer;

constexpr const char* kAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr const char* kAgent = "Mozilla/3.0 (compatible)";
// The Accept and User-Agent lines that the fetch run's settings produce.
const std::string kAgentLines =
    std::string("Accept: ") + kAccept + "\r\nUser-Agent: " + kAgent + "\r\n";

// Replaces every "{port}" in `text` by `port`.
std::string WithPort(std::string text, uint16_t port) {
  for (size_t at; (at = text.find("{port}")) != std::string::npos;) {
    text.replace(at, 6, std::to_string(port));
  }
  return text;
}

// The client as the progress dialog sets it up, with event recording.
class HttpClientTest : public testing::Test {
 protected:
  HttpClientTest() { Setup(cli_); }

  void Setup(THttpCli& cli) {
    cli.LocalAddr = "0.0.0.0";
    cli.Agent = kAgent;
    cli.Accept = kAccept;
    cli.NoCache = true;
    cli.ReceiveStream = &body_;
    cli.IdleTimeout = 10s;  // a test that hangs fails instead of waiting a minute
    cli.OnDocBegin = [this](THttpCli&) { events_ += 'B'; };
    cli.OnDocData = [this](THttpCli& c, std::string_view piece) {
      events_ += 'D';
      EXPECT_EQ(body_.substr(body_.size() - piece.size()), piece);
      EXPECT_EQ(static_cast<size_t>(c.ReceivedCount()), body_.size());
    };
    cli.OnDocEnd = [this](THttpCli&) { events_ += 'E'; };
  }

  // SendGet or SendHead; the message of the error raised, "" without one.
  std::string Send(THttpCli& cli, bool head = false) {
    code_ = 0;
    try {
      head ? cli.SendHead() : cli.SendGet();
      return "";
    } catch (const QuilletError& e) {
      code_ = e.code();
      return e.what();
    }
  }
  std::string Get() { return Send(cli_); }

  TestServer server_;
  THttpCli cli_;
  std::string body_;
  std::string events_;  // B, D, E for each document event
  int code_ = 0;
};

TEST_F(HttpClientTest, SendsTheRequestLinesInOrder) {
  struct Case {
    const char* name;
    bool head;
    const char* url;
    const char* proxy;
    const char* proxyPort;
    const char* proxyUser;
    const char* proxyPassword;
    std::string want;
  };
  const Case cases[] = {
      {"direct GET", false, "http://127.0.0.1:{port}/index.html", "", "80", "", "",
       "GET /index.html HTTP/1.0\r\n" + kAgentLines +
           "Host: 127.0.0.1\r\nPragma: no-cache\r\n\r\n"},
      {"direct HEAD of an empty path, proxy user without proxy", true, "http://127.0.0.1:{port}",
       "", "80", "proxyuser", "secret",
       "HEAD / HTTP/1.0\r\n" + kAgentLines + "Host: 127.0.0.1\r\nPragma: no-cache\r\n\r\n"},
      {"site credentials in the URL", false, "http://site:pw@127.0.0.1:{port}/a?b", "", "80", "",
       "",
       "GET /a?b HTTP/1.0\r\n" + kAgentLines +
           "Host: 127.0.0.1\r\nPragma: no-cache\r\nAuthorization: Basic c2l0ZTpwdw==\r\n\r\n"},
      {"proxy with port", false, "http://www.example.com/news/", "127.0.0.1:{port}", "1", "", "",
       "GET http://www.example.com/news/ HTTP/1.0\r\n" + kAgentLines +
           "Host: www.example.com\r\nPragma: no-cache\r\n\r\n"},
      {"proxy on ProxyPort, with credentials", true, "http://www.example.com:8080/a?b=c",
       "127.0.0.1", "{port}", "proxyuser", "secret",
       "HEAD http://www.example.com:8080/a?b=c HTTP/1.0\r\n" + kAgentLines +
           "Host: www.example.com\r\nPragma: no-cache\r\n"
           "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n\r\n"},
      {"proxy password without user", false, "http://www.example.com/", "127.0.0.1:{port}", "80",
       "", "secret",
       "GET http://www.example.com/ HTTP/1.0\r\n" + kAgentLines +
           "Host: www.example.com\r\nPragma: no-cache\r\n\r\n"},
      {"proxy user in CP932", false, "http://www.example.com/", "127.0.0.1:{port}", "80",
       "\x83\x65\x83\x58\x83\x67", "pass",
       "GET http://www.example.com/ HTTP/1.0\r\n" + kAgentLines +
           "Host: www.example.com\r\nPragma: no-cache\r\n"
           "Proxy-Authorization: Basic g2WDWINnOnBhc3M=\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.Add("HTTP/1.0 200 OK\r\n\r\n");
    THttpCli cli;
    Setup(cli);
    cli.URL = WithPort(c.url, server.Port());
    cli.Proxy = WithPort(c.proxy, server.Port());
    cli.ProxyPort = WithPort(c.proxyPort, server.Port());
    cli.ProxyUsername = c.proxyUser;
    cli.ProxyPassword = c.proxyPassword;
    EXPECT_EQ(Send(cli, c.head), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], c.want);
  }
  EXPECT_EQ(cli_.Username, "");
}

TEST_F(HttpClientTest, SendsEveryOptionalHeaderInItsPlace) {
  server_.Add("HTTP/1.0 200 OK\r\n\r\n");
  cli_.URL = "http://site:pw@www.example.com/";
  cli_.Proxy = "127.0.0.1:" + std::to_string(server_.Port());
  cli_.ProxyUsername = "proxyuser";
  cli_.ProxyPassword = "secret";
  cli_.Sender = "me@example.com";
  cli_.Reference = "http://ref.example/";
  cli_.Cookie = "a=b";
  cli_.ModifiedSince = 784111777;
  cli_.RangeFirst = "100";
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.Username, "site");
  EXPECT_EQ(cli_.Password, "pw");
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0],
            "GET http://www.example.com/ HTTP/1.0\r\n"
            "From: me@example.com\r\n"
            "Accept: " +
                std::string(kAccept) +
                "\r\n"
                "Referer: http://ref.example/\r\n"
                "User-Agent: " +
                std::string(kAgent) +
                "\r\n"
                "Host: www.example.com\r\n"
                "Pragma: no-cache\r\n"
                "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                "Authorization: Basic c2l0ZTpwdw==\r\n"
                "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n"
                "Cookie: a=b\r\n"
                "Range: bytes=100-\r\n"
                "\r\n");
}

TEST_F(HttpClientTest, FailuresRaiseTheirTextAndCode) {
  // Header lines of 8,191 bytes and of 8,192 bytes, each followed by its LF.
  const std::string fits = "X: " + std::string(8192 - 5, 'x') + "\r\n";
  const std::string tooLong = "X: " + std::string(8192 - 4, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string url;  // "{port}": the server's
    std::string response;
    std::string message;
    int code;
    int connections;
  };
  const Case cases[] = {
      {"empty host", "http:///index.html", "", "can't resolve hostname to IP address", 404, 0},
      // Plain .invalid names go to the configured DNS server; a label longer
      // than 63 characters is refused before any lookup leaves the process.
      {"invalid host", "http://" + std::string(64, 'a') + ".invalid/", "",
       "can't resolve hostname to IP address", 404, 0},
      {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "",
       "Connection refused (Error #111)", 404, 0},
      {"status 404", "http://127.0.0.1:{port}/",
       "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>", "Not Found",
       404, 1},
      {"status 503 of HTTP/1.1", "http://127.0.0.1:{port}/",
       "HTTP/1.1 503 Service Unavailable\r\n\r\n", "Service Unavailable", 503, 1},
      {"header line of 8,192 bytes", "http://127.0.0.1:{port}/",
       "HTTP/1.0 200 OK\r\n" + tooLong + "\r\n", "HTTP line too long", 4, 1},
      {"header line of 8,191 bytes and its LF", "http://127.0.0.1:{port}/",
       "HTTP/1.0 200 OK\r\n" + fits + "\r\nok", "", 0, 1},
      {"https", "https://127.0.0.1:{port}/", "", "unsupported scheme: https", 404, 0},
      {"mailto", "mailto:someone@example.com", "", "unsupported scheme: mailto", 404, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.Add(c.response);
    THttpCli cli;
    Setup(cli);
    cli.URL = WithPort(c.url, server.Port());
    EXPECT_EQ(Send(cli), c.message);
    EXPECT_EQ(code_, c.code);
    EXPECT_EQ(cli.ResponseCode(), c.message.empty() ? 200 : c.code == 4 ? 404 : c.code);
    EXPECT_EQ(cli.ResponseText(), c.message.empty() ? "OK" : c.message);
    EXPECT_EQ(server.Connections(), c.connections);
  }
}

TEST_F(HttpClientTest, ServerErrorStopsAfterTheStatusLine) {
  server_.Add("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>");
  cli_.URL = server_.Url("/missing.html");
  EXPECT_EQ(Get(), "Not Found");
  EXPECT_EQ(cli_.ResponseHeader(), std::vector<std::string>{"HTTP/1.0 404 Not Found"});
  EXPECT_EQ(events_, "");
  EXPECT_EQ(body_, "");
}

TEST_F(HttpClientTest, BodyPastTheLimitFails) {
  cli_.MaxDocumentSize = 1000;
  cli_.URL = server_.Url("/");
  server_.Add("HTTP/1.0 200 OK\r\n\r\n" + std::string(1000, 'a'));
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.ReceivedCount(), 1000);
  body_.clear();
  server_.Add(TestServer::Script{
      {{"HTTP/1.0 200 OK\r\n\r\n" + std::string(600, 'a'), 0}, {std::string(401, 'b'), 50}}, true});
  EXPECT_EQ(Get(), "document too large");
  EXPECT_EQ(code_, 404);
  EXPECT_EQ(cli_.ReceivedCount(), 600);
}

TEST_F(HttpClientTest, BodyInPiecesFiresTheDocumentEvents) {
  server_.Add(TestServer::Script{
      {{"HTTP/1.0 200 OK\r\nContent-Length:  15 \r\nContent-Type: Text/HTML; Charset=Shift_JIS\r\n"
        "\r\n",
        0},
       {"first", 50},
       {"secnd", 50},
       {"third", 50}},
      true});
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(events_, "BDDDE");
  EXPECT_EQ(body_, "firstsecndthird");
  EXPECT_EQ(cli_.ReceivedCount(), 15);
  EXPECT_EQ(cli_.DocumentLength(), 15);
  EXPECT_EQ(cli_.DocumentType(), "text/html; charset=shift_jis");
  EXPECT_EQ(cli_.ResponseCode(), 200);
  EXPECT_EQ(cli_.ResponseText(), "OK");
  EXPECT_EQ(cli_.ResponseHeader().size(), 3u);
}

TEST_F(HttpClientTest, HeaderSplitAnywhereIsJoined) {
  server_.Add(TestServer::Script{
      {{"HTTP/1.0 2", 0}, {"00 Fine\r", 30}, {"\nX-A: 1\r\n\r\nbo", 30}, {"dy", 30}}, true});
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.ResponseHeader(), (std::vector<std::string>{"HTTP/1.0 200 Fine", "X-A: 1"}));
  EXPECT_EQ(body_, "body");
  EXPECT_EQ(events_, "BDDE");
  EXPECT_EQ(cli_.DocumentLength(), -1);
}

TEST_F(HttpClientTest, DocumentWithoutHeaderIsAllBody) {
  const std::vector<std::string> cases[] = {
      {"<html><body>x</body></html>\r\n"},
      {"<HTML>\nline\n"},
      {"<Ht", "ml>\r\nsplit"},
  };
  for (const std::vector<std::string>& pieces : cases) {
    SCOPED_TRACE(pieces[0]);
    TestServer::Script script;
    std::string whole;
    for (const std::string& piece : pieces) {
      script.pieces.push_back({piece, 30});
      whole += piece;
    }
    server_.Add(script);
    cli_.URL = server_.Url("/");
    body_.clear();
    EXPECT_EQ(Get(), "");
    EXPECT_EQ(body_, whole);
    EXPECT_EQ(cli_.ResponseCode(), 0);
    EXPECT_TRUE(cli_.ResponseHeader().empty());
    EXPECT_EQ(cli_.DocumentType(), "text/html");
  }
}

TEST_F(HttpClientTest, EmptyBodyAndHeadEndWithTheHeader) {
  // Both servers keep the connection open: the exchange must end by itself.
  server_.Add(TestServer::Script{{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 0}}, false});
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.DocumentLength(), 0);

  server_.Add(TestServer::Script{
      {{"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\nContent-Type: text/html\r\n\r\n", 0}}, false});
  EXPECT_EQ(Send(cli_, true), "");
  EXPECT_EQ(cli_.DocumentLength(), 1234);
  EXPECT_EQ(cli_.ResponseHeader(),
            (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Length: 1234",
                                      "Content-Type: text/html"}));
  EXPECT_EQ(events_, "");
  EXPECT_EQ(server_.Requests()[1].substr(0, 7), "HEAD / ");
}

TEST_F(HttpClientTest, OtherStatusesBelow400AreRead) {
  server_.Add("HTTP/1.0 301 Moved Permanently\r\n\r\nmoved");
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.ResponseCode(), 301);
  EXPECT_EQ(body_, "moved");
}

TEST_F(HttpClientTest, FollowsRelocations) {
  struct Case {
    const char* name;
    const char* url;
    const char* location;  // "{port}": the server's
    const char* target;    // of the second request
  };
  const Case cases[] = {
      {"path", "/a/index.html", "/other.html", "/other.html"},
      {"absolute", "/a/index.html", "http://127.0.0.1:{port}/abs.html", "/abs.html"},
      {"folder-relative", "/news/today/index.html?d=/x", "next.html", "/news/today/next.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.Add(WithPort(std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location +
                            "\r\nContent-Length: 0\r\n\r\n",
                        server.Port()));
    server.Add("HTTP/1.0 200 OK\r\nX-Second: 1\r\n\r\nsecond");
    cli_.URL = server.Url(c.url);
    body_.clear();
    events_.clear();
    EXPECT_EQ(Get(), "");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1], "GET " + std::string(c.target) + " HTTP/1.0\r\n" + kAgentLines +
                                        "Host: 127.0.0.1\r\nPragma: no-cache\r\n\r\n");
    EXPECT_EQ(cli_.NewLocation(), server.Url(c.target));
    EXPECT_EQ(cli_.ResponseHeader(), (std::vector<std::string>{"HTTP/1.0 200 OK", "X-Second: 1"}));
    EXPECT_EQ(body_, "second");
    EXPECT_EQ(events_, "BDE");
  }
}

TEST_F(HttpClientTest, RelocationThroughTheProxyKeepsTheProxy) {
  server_.Add("HTTP/1.0 302 Found\r\nLocation: /b.html\r\n\r\nignored body");
  // Location whose header never ends: the close still relocates.
  server_.Add("HTTP/1.0 301 Moved\r\nLocation: http://other.example:8080/c\r\n");
  server_.Add("HTTP/1.0 200 OK\r\n\r\nthird");
  cli_.Proxy = "127.0.0.1:" + std::to_string(server_.Port());
  cli_.URL = "http://www.example.com/a.html";
  EXPECT_EQ(Get(), "");
  ASSERT_EQ(server_.Requests().size(), 3u);
  EXPECT_EQ(server_.Requests()[1], "GET http://www.example.com/b.html HTTP/1.0\r\n" + kAgentLines +
                                       "Host: www.example.com\r\nPragma: no-cache\r\n\r\n");
  EXPECT_EQ(server_.Requests()[2], "GET http://other.example:8080/c HTTP/1.0\r\n" + kAgentLines +
                                       "Host: other.example\r\nPragma: no-cache\r\n\r\n");
  EXPECT_EQ(cli_.NewLocation(), "http://other.example:8080/c");
  EXPECT_EQ(body_, "third");
}

TEST_F(HttpClientTest, RelocationsAreLimitedAndStayOnHttp) {
  const std::string redirect = "HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n";
  for (int i = 0; i < THttpCli::kMaxRelocations; ++i)
    server_.Add(redirect);
  server_.Add("HTTP/1.0 200 OK\r\n\r\narrived");
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(body_, "arrived");
  EXPECT_EQ(server_.Connections(), 21);

  for (int i = 0; i <= THttpCli::kMaxRelocations; ++i)
    server_.Add(redirect);
  EXPECT_EQ(Get(), "too many relocations");
  EXPECT_EQ(code_, 404);
  EXPECT_EQ(server_.Connections(), 21 + 21);

  server_.Add("HTTP/1.0 301 Moved\r\nLocation: https://127.0.0.1/secure\r\n\r\n");
  EXPECT_EQ(Get(), "unsupported scheme: https");
  EXPECT_EQ(server_.Connections(), 21 + 21 + 1);
}

TEST_F(HttpClientTest, AbortRequestFromATimerEndsTheWait) {
  server_.Add(TestServer::Script{{}, false});  // silent
  cli_.URL = server_.Url("/");
  QTimer::singleShot(100, [this] { cli_.AbortRequest(); });
  EXPECT_EQ(Get(), "Connection aborted on request");
  EXPECT_EQ(code_, 404);
  EXPECT_EQ(events_, "");

  // During the body: the end event still fires.
  server_.Add(TestServer::Script{{{"HTTP/1.0 200 OK\r\n\r\nfirst", 0}}, false});
  QTimer::singleShot(200, [this] { cli_.AbortRequest(); });
  EXPECT_EQ(Get(), "Connection aborted on request");
  EXPECT_EQ(events_, "BDE");
  EXPECT_EQ(body_, "first");

  // The client is ready again; an abort outside an exchange does nothing.
  cli_.AbortRequest();
  server_.Add("HTTP/1.0 200 OK\r\n\r\nnext");
  body_.clear();
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(body_, "next");
}

TEST_F(HttpClientTest, SecondRequestDuringAnExchangeIsRefused) {
  std::string nested;
  int nestedCode = 0;
  cli_.OnDocBegin = [&](THttpCli& c) {
    try {
      c.SendGet();
    } catch (const QuilletError& e) {
      nested = e.what();
      nestedCode = e.code();
    }
  };
  server_.Add("HTTP/1.0 200 OK\r\n\r\nbody");
  cli_.URL = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(nested, "HTTP component is busy");
  EXPECT_EQ(nestedCode, 1);
  EXPECT_EQ(body_, "body");
}

TEST_F(HttpClientTest, SilenceTimesOutButATrickleDoesNot) {
  cli_.IdleTimeout = 400ms;
  cli_.URL = server_.Url("/");
  server_.Add(TestServer::Script{{}, false});
  EXPECT_EQ(Get(), "Connection timed out");
  EXPECT_EQ(code_, 404);

  TestServer::Script trickle{{{"HTTP/1.0 200 OK\r\n\r\n", 0}}, true};
  for (int i = 0; i < 6; ++i)
    trickle.pieces.push_back({"x", 150});
  server_.Add(trickle);
  body_.clear();
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(body_, "xxxxxx");
}

}  // namespace
}  // namespace quillet
