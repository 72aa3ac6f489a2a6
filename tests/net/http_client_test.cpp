#include "net/http_client.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sys/error.h"
#include "test_server.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ClosedPort;
using test::TestServer;
using Lines = std::vector<std::string>;

constexpr const char* kAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr const char* kAgent = "Mozilla/3.0 (compatible)";

// The bytes of a request made with the fixture's settings: `first` is the
// method and target, `extra` the header lines that follow Pragma.
std::string Request(const std::string& first, const std::string& host,
                    const std::string& extra = "") {
  return first + " HTTP/1.0\r\nAccept: " + kAccept + "\r\nUser-Agent: " + kAgent +
         "\r\nHost: " + host + "\r\nPragma: no-cache\r\n" + extra + "\r\n";
}

// Replaces every "{port}" in `text` by `port`.
std::string WithPort(std::string text, uint16_t port) {
  for (size_t at; (at = text.find("{port}")) != std::string::npos;)
    text.replace(at, 6, std::to_string(port));
  return text;
}

// The client as the progress dialog sets it up, with event recording.
class HttpClientTest : public testing::Test {
 protected:
  HttpClientTest() {
    cli_.localAddr = "0.0.0.0";
    cli_.agent = kAgent;
    cli_.accept = kAccept;
    cli_.noCache = true;
    cli_.receiveStream = &body_;
    cli_.idleTimeout = 10s;  // a test that hangs fails instead of waiting a minute
    cli_.onDocBegin = [this](HttpClient&) { events_ += 'B'; };
    cli_.onDocData = [this](HttpClient& c, std::string_view piece) {
      events_ += 'D';
      EXPECT_EQ(body_.substr(body_.size() - piece.size()), piece);
      EXPECT_EQ(static_cast<size_t>(c.ReceivedCount()), body_.size());
    };
    cli_.onDocEnd = [this](HttpClient&) { events_ += 'E'; };
  }

  // SendGet or SendHead; the message of the error raised, "" without one.
  std::string Send(bool head = false) {
    code_ = 0;
    body_.clear();
    events_.clear();
    try {
      head ? cli_.SendHead() : cli_.SendGet();
      return "";
    } catch (const QuilletError& e) {
      code_ = e.code();
      return e.what();
    }
  }
  std::string Get() { return Send(); }

  // "code text|N lines|events body|length type" of the last exchange.
  std::string Outcome() const {
    return std::to_string(cli_.ResponseCode()) + " " + cli_.ResponseText() + "|" +
           std::to_string(cli_.ResponseHeader().size()) + " lines|" + events_ + " " + body_ + "|" +
           std::to_string(cli_.DocumentLength()) + " " + cli_.DocumentType();
  }

  TestServer server_;
  HttpClient cli_;
  std::string body_;
  std::string events_;  // B, D, E for each document event
  int code_ = 0;
};

TEST_F(HttpClientTest, SendsTheRequestLinesInOrder) {
  struct Case {
    const char* name;
    bool head;
    const char* url;  // here and in the proxy texts, "{port}": the server's
    const char* proxy;
    const char* proxyPort;
    const char* proxyUser;
    const char* proxyPassword;
    std::string want;
  };
  const Case cases[] = {
      {"direct GET", false, "http://127.0.0.1:{port}/index.html", "", "80", "", "",
       Request("GET /index.html", "127.0.0.1")},
      {"direct HEAD of an empty path, proxy user without proxy", true, "http://127.0.0.1:{port}",
       "", "80", "proxyuser", "secret", Request("HEAD /", "127.0.0.1")},
      {"proxy on ProxyPort, with credentials", true, "http://www.example.com:8080/a?b=c",
       "127.0.0.1", "{port}", "proxyuser", "secret",
       Request("HEAD http://www.example.com:8080/a?b=c", "www.example.com",
               "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n")},
      {"proxy, a password without user sends no credentials", false, "http://www.example.com/",
       "127.0.0.1:{port}", "1", "", "secret",
       Request("GET http://www.example.com/", "www.example.com")},
      {"proxy user in CP932", false, "http://www.example.com/", "127.0.0.1:{port}", "1",
       "\x83\x65\x83\x58\x83\x67", "pass",
       Request("GET http://www.example.com/", "www.example.com",
               "Proxy-Authorization: Basic g2WDWINnOnBhc3M=\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.Add("HTTP/1.0 200 OK\r\n\r\n");
    cli_.url = WithPort(c.url, server.Port());
    cli_.proxy = WithPort(c.proxy, server.Port());
    cli_.proxyPort = WithPort(c.proxyPort, server.Port());
    cli_.proxyUsername = c.proxyUser;
    cli_.proxyPassword = c.proxyPassword;
    EXPECT_EQ(Send(c.head), "");
    EXPECT_EQ(server.Requests(), Lines{c.want});
  }
}

TEST_F(HttpClientTest, SendsTheCredentialsOfTheUrlAndTheProxy) {
  server_.Add("HTTP/1.0 200 OK\r\n\r\n");
  cli_.url = "http://site:pw@www.example.com/";
  cli_.proxy = "127.0.0.1:" + std::to_string(server_.Port());
  cli_.proxyUsername = "proxyuser";
  cli_.proxyPassword = "secret";
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(server_.Requests(),
            Lines{std::string("GET http://www.example.com/ HTTP/1.0\r\nAccept: ") + kAccept +
                  "\r\nUser-Agent: " + kAgent +
                  "\r\nHost: www.example.com\r\nPragma: no-cache\r\n"
                  "Authorization: Basic c2l0ZTpwdw==\r\n"
                  "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==\r\n\r\n"});
}

TEST_F(HttpClientTest, FailuresRaiseTheirTextAndCode) {
  // Header lines of 8,191 bytes and of 8,192 bytes, each followed by its LF.
  const std::string fits = "X: " + std::string(8192 - 5, 'x') + "\r\n";
  const std::string tooLong = "X: " + std::string(8192 - 4, 'x') + "\r\n";
  const std::string limit(1000, 'a');
  cli_.maxDocumentSize = 1000;
  struct Case {
    const char* name;
    std::string response;  // none: the server is never reached
    std::string message;   // "": no failure
    int code;
    std::string body = "";
    std::string url = "http://127.0.0.1:{port}/";  // "{port}": the server's
  };
  const Case cases[] = {
      {"empty host", "", "can't resolve hostname to IP address", 404, "", "http:///index.html"},
      // A label longer than 63 characters is refused before any lookup
      // leaves the process.
      {"invalid host", "", "can't resolve hostname to IP address", 404, "",
       "http://" + std::string(64, 'a') + ".invalid/"},
      {"connection refused", "", "Connection refused (Error #111)", 404, "",
       "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
      // The status line ends the exchange: no body, no document events.
      {"status 404", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>",
       "Not Found", 404},
      {"status 503 of HTTP/1.1", "HTTP/1.1 503 Service Unavailable\r\n\r\n", "Service Unavailable",
       503},
      {"header line of 8,192 bytes", "HTTP/1.0 200 OK\r\n" + tooLong + "\r\n", "HTTP line too long",
       4},
      {"header line of 8,191 bytes and its LF", "HTTP/1.0 200 OK\r\n" + fits + "\r\nok", "", 0,
       "ok"},
      {"body of MaxDocumentSize bytes", "HTTP/1.0 200 OK\r\n\r\n" + limit, "", 0, limit},
      {"body past MaxDocumentSize", "HTTP/1.0 200 OK\r\n\r\n" + limit + "b", "document too large",
       404},
      {"https", "", "unsupported scheme: https", 404, "", "https://127.0.0.1:{port}/"},
      {"mailto", "", "unsupported scheme: mailto", 404, "", "mailto:someone@example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.Add(c.response);
    cli_.url = WithPort(c.url, server.Port());
    EXPECT_EQ(Get(), c.message);
    EXPECT_EQ(code_, c.code);
    EXPECT_EQ(cli_.ResponseCode(), c.message.empty() ? 200 : c.code == 4 ? 404 : c.code);
    EXPECT_EQ(cli_.ResponseText(), c.message.empty() ? "OK" : c.message);
    EXPECT_EQ(server.Connections(), c.response.empty() ? 0 : 1);
    EXPECT_EQ(body_, c.body);
  }
}

TEST_F(HttpClientTest, ResponsesAreReadWhateverTheirPieces) {
  struct Case {
    const char* name;
    Lines pieces;      // each 30 ms after the one before
    const char* want;  // Outcome()
  };
  const Case cases[] = {
      {"body in pieces",
       {"HTTP/1.0 200 OK\r\nContent-Length:  15 \r\nContent-Type: Text/HTML\r\n\r\n", "first",
        "secnd", "third"},
       "200 OK|3 lines|BDDDE firstsecndthird|15 text/html"},
      {"split header",
       {"HTTP/1.0 2", "00 Fine\r", "\nX-A: 1\r\n\r\nbo", "dy"},
       "200 Fine|2 lines|BDDE body|-1 "},
      {"301 with a body", {"HTTP/1.0 301 Moved\r\n\r\nmoved"}, "301 Moved|1 lines|BDE moved|-1 "},
      {"no header", {"<html><p>x\r\n"}, "0 |0 lines|BDE <html><p>x\r\n|-1 text/html"},
      {"no header, upper case", {"<HTML>\nline\n"}, "0 |0 lines|BDE <HTML>\nline\n|-1 text/html"},
      {"no header, split", {"<Ht", "ml>\r\nsplit"}, "0 |0 lines|BDE <Html>\r\nsplit|-1 text/html"},
  };
  cli_.url = server_.Url("/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer::Script script;
    for (const std::string& piece : c.pieces)
      script.pieces.push_back({piece, script.pieces.empty() ? 0 : 30});
    server_.Add(script);
    EXPECT_EQ(Get(), "");
    EXPECT_EQ(Outcome(), c.want);
  }
}

TEST_F(HttpClientTest, EmptyBodyAndHeadEndWithTheHeader) {
  // Both servers keep the connection open: the exchange must end by itself.
  cli_.url = server_.Url("/");
  server_.Add(TestServer::Script{{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 0}}, false});
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(cli_.DocumentLength(), 0);

  server_.Add(TestServer::Script{{{"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 0}}, false});
  EXPECT_EQ(Send(true), "");
  EXPECT_EQ(cli_.DocumentLength(), 1234);
  EXPECT_EQ(events_, "");
}

TEST_F(HttpClientTest, FollowsFolderRelativeAndAbsoluteRelocations) {
  server_.Add("HTTP/1.0 302 Found\r\nLocation: next.html\r\nContent-Length: 0\r\n\r\n");
  server_.Add("HTTP/1.0 301 Moved\r\nLocation: " + server_.Url("/abs.html") + "\r\n\r\n");
  server_.Add("HTTP/1.0 200 OK\r\nX-Third: 1\r\n\r\nthird");
  cli_.url = server_.Url("/news/today/index.html?d=/x");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(server_.Requests(), (Lines{Request("GET /news/today/index.html?d=/x", "127.0.0.1"),
                                       Request("GET /news/today/next.html", "127.0.0.1"),
                                       Request("GET /abs.html", "127.0.0.1")}));
  EXPECT_EQ(cli_.NewLocation(), server_.Url("/abs.html"));
  EXPECT_EQ(Outcome(), "200 OK|2 lines|BDE third|-1 ");
}

TEST_F(HttpClientTest, RelocationThroughTheProxyKeepsTheProxy) {
  server_.Add("HTTP/1.0 302 Found\r\nLocation: /b.html\r\n\r\nignored body");
  // Location whose header never ends: the close still relocates.
  server_.Add("HTTP/1.0 301 Moved\r\nLocation: http://other.example:8080/c\r\n");
  server_.Add("HTTP/1.0 200 OK\r\n\r\nthird");
  cli_.proxy = "127.0.0.1:" + std::to_string(server_.Port());
  cli_.url = "http://www.example.com/a.html";
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(server_.Requests(),
            (Lines{Request("GET http://www.example.com/a.html", "www.example.com"),
                   Request("GET http://www.example.com/b.html", "www.example.com"),
                   Request("GET http://other.example:8080/c", "other.example")}));
  EXPECT_EQ(cli_.NewLocation(), "http://other.example:8080/c");
  EXPECT_EQ(body_, "third");
}

TEST_F(HttpClientTest, RelocationsAreLimitedAndStayOnHttp) {
  for (const auto& [count, want] : {std::pair{20, ""}, {21, "too many relocations"}}) {
    SCOPED_TRACE(count);
    TestServer server;
    for (int i = 0; i < count; ++i)
      server.Add("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n");
    server.Add("HTTP/1.0 200 OK\r\n\r\narrived");
    cli_.url = server.Url("/");
    EXPECT_EQ(Get(), want);
    EXPECT_EQ(server.Connections(), 21);
  }
  // Refused before connecting, though the server would answer.
  server_.Add("HTTP/1.0 301 Moved\r\nLocation: https://127.0.0.1:" +
              std::to_string(server_.Port()) + "/secure\r\n\r\n");
  cli_.url = server_.Url("/");
  EXPECT_EQ(Get(), "unsupported scheme: https");
  EXPECT_EQ(server_.Connections(), 1);
}

TEST_F(HttpClientTest, AbortRequestFromATimerEndsTheWait) {
  cli_.url = server_.Url("/");
  server_.Add(TestServer::Script{{}, false});  // silent
  QTimer::singleShot(100, [this] { cli_.AbortRequest(); });
  EXPECT_EQ(Get(), "Connection aborted on request");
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
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(body_, "next");
}

TEST_F(HttpClientTest, SecondRequestDuringAnExchangeIsRefused) {
  std::string nested;
  cli_.onDocBegin = [&](HttpClient&) {
    nested = Get();
    nested += " (" + std::to_string(code_) + ")";
  };
  server_.Add("HTTP/1.0 200 OK\r\n\r\nbody");
  cli_.url = server_.Url("/");
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(nested, "HTTP component is busy (1)");
  EXPECT_EQ(body_, "body");
}

TEST_F(HttpClientTest, SilenceTimesOutButATrickleDoesNot) {
  cli_.idleTimeout = 400ms;
  cli_.url = server_.Url("/");
  server_.Add(TestServer::Script{{}, false});
  EXPECT_EQ(Get(), "Connection timed out");

  TestServer::Script trickle{{{"HTTP/1.0 200 OK\r\n\r\n", 0}}, true};
  for (int i = 0; i < 6; ++i)
    trickle.pieces.push_back({"x", 150});
  server_.Add(trickle);
  EXPECT_EQ(Get(), "");
  EXPECT_EQ(body_, "xxxxxx");
}

}  // namespace
}  // namespace quillet
