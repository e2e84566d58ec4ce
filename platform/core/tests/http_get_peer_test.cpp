// The HTTP client against a scripted loopback server: what it delivers, and every answer a
// good server never gives, each ending in its own status without a hang.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/http_get.h"
#include "tests/support/local_http_server.h"

namespace kv {
namespace {

using Reply = test::ScriptedHttpServer::Reply;

HttpRequest Request(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.connectSeconds = 2;
  request.totalSeconds = 5;
  return request;
}

TEST(HttpGet, AnswersEndInTheirOwnStatus) {
  test::ScriptedHttpServer server;
  const std::string body(10000, 'x');
  server.Set("/ok", {.body = body});
  server.Set("/short", {.body = body, .cutAfter = 3000});
  server.Set("/longer", {.body = body, .announced = 100});
  server.Set("/nolength", {.body = body, .announced = -1});
  server.Set("/empty", {.body = ""});
  server.Set("/gone", {.status = 500, .body = "oops"});
  server.Set("/toftp", {.status = 302, .location = "ftp://127.0.0.1/x"});
  server.Set("/tofile", {.status = 302, .location = "file:///etc/passwd"});
  server.Set("/toself", {.status = 302, .location = server.Address("/ok")});
  struct Case {
    const char* name;
    std::string url;
    HttpStatus status;
    std::string body;
    int64_t announced;
  };
  const Case cases[] = {
      {"whole body", server.Address("/ok"), HttpStatus::kOk, body, 10000},
      {"cut short", server.Address("/short"), HttpStatus::kCutShort, body.substr(0, 3000), 10000},
      {"longer than announced: the announced bytes only", server.Address("/longer"), HttpStatus::kOk,
       body.substr(0, 100), 100},
      {"no length: the close ends it", server.Address("/nolength"), HttpStatus::kOk, body, -1},
      {"length 0", server.Address("/empty"), HttpStatus::kOk, "", 0},
      {"404 delivers no body", server.Address("/missing"), HttpStatus::kHttpError, "", -1},
      {"500", server.Address("/gone"), HttpStatus::kHttpError, "", -1},
      {"redirect to ftp", server.Address("/toftp"), HttpStatus::kRefused, "", -1},
      {"redirect to a file", server.Address("/tofile"), HttpStatus::kRefused, "", -1},
      {"redirect to http", server.Address("/toself"), HttpStatus::kOk, body, 10000},
      {"not a web address", "file:///etc/passwd", HttpStatus::kRefused, "", -1},
      {"a blank", server.Address("/o k"), HttpStatus::kRefused, "", -1},
      {"a control character", server.Address("/ok\x01"), HttpStatus::kRefused, "", -1},
  };
  for (const Case& c : cases) {
    std::string got;
    const HttpResult result = HttpGetText(Request(c.url), &got);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.detail;
    EXPECT_EQ(got, c.body) << c.name;
    if (c.status == HttpStatus::kOk) {
      EXPECT_EQ(result.announced, c.announced) << c.name;
      EXPECT_EQ(result.received, c.body.size()) << c.name;
    }
  }
}

TEST(HttpGet, TheCapEndsALargeAnswerAnnouncedOrNot) {
  test::ScriptedHttpServer server;
  const std::string big(size_t(10) << 20, 'm');
  server.Set("/announced", {.body = big});
  server.Set("/unannounced", {.body = big, .announced = -1});
  for (const char* path : {"/announced", "/unannounced"}) {
    HttpRequest request = Request(server.Address(path));
    request.maxBytes = 64 * 1024;
    std::string got;
    EXPECT_EQ(HttpGetText(request, &got).status, HttpStatus::kTooLarge) << path;
    EXPECT_LE(got.size(), request.maxBytes) << path;
  }
}

TEST(HttpGet, AHostThatNeverAnswersTimesOut) {
  test::ScriptedHttpServer server;
  server.Set("/hang", {.hang = true});
  HttpRequest request = Request(server.Address("/hang"));
  request.totalSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  std::string got;
  EXPECT_EQ(HttpGetText(request, &got).status, HttpStatus::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

  // A stalled transfer ends as well when only the stall is limited.
  request.totalSeconds = 0;
  request.stallSeconds = 1;
  EXPECT_EQ(HttpGetText(request, &got).status, HttpStatus::kTimedOut);
}

TEST(HttpGet, TheCancelFlagAndTheSinkStopATransfer) {
  test::ScriptedHttpServer server;
  server.Set("/slow", {.body = std::string(64 * 1024, 's'), .pauseMs = 100});
  std::atomic<bool> cancel{false};
  HttpRequest request = Request(server.Address("/slow"));
  request.cancel = &cancel;
  size_t pieces = 0;
  HttpResult result = HttpGet(request, [&](std::string_view, int64_t announced) {
    EXPECT_EQ(announced, 64 * 1024);
    if (++pieces == 2) cancel = true;
    return true;
  });
  EXPECT_EQ(result.status, HttpStatus::kCancelled);
  EXPECT_EQ(pieces, 2u);

  result = HttpGet(Request(server.Address("/slow")), [](std::string_view, int64_t) { return false; });
  EXPECT_EQ(result.status, HttpStatus::kSinkRefused);
  EXPECT_EQ(result.received, 0u);
}

TEST(HttpGet, AClosedPortIsNoAnswer) {
  int port = 0;
  {
    test::ScriptedHttpServer server;
    port = server.Port();
  }
  std::string got;
  EXPECT_EQ(HttpGetText(Request("http://127.0.0.1:" + std::to_string(port) + "/"), &got).status,
            HttpStatus::kNoAnswer);
}

TEST(WebAddress, OnlyHttpAndHttpsWithoutBlanks) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a.test/x", true},  {"HTTPS://a.test/", true},  {"https://", false},
      {"ftp://a.test/", false},   {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"http://a.test/a b", false}, {"http://a.test/\t", false}, {"", false},
  };
  for (const auto& [address, web] : cases) EXPECT_EQ(IsWebAddress(address), web) << address;
}

}  // namespace
}  // namespace kv
