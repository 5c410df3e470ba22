// The web fetch over a scripted client: which requests reach the client and
// how its answers become the page's text. The client itself is tested
// against a real server beside it (platform/linux/curl_http_client_test.cpp).
#include "desk/web_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/fake/fake_http_client.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

// An answer with status 200. `exceeded` only sets the flag, so a test can report an oversized body
// without building one of that size.
HttpResponse body_of(std::string body, bool exceeded = false) {
  HttpResponse r;
  r.status = 200;
  r.body = std::move(body);
  r.body_exceeded = exceeded;
  return r;
}

TEST(HttpGetText, only_http_and_https_addresses_reach_the_client) {
  FakeHttpClient client;
  client.answer = body_of("ok");
  // Each address misses the prefix in its own way: another scheme, upper case, a leading space, a
  // single slash, or nothing at all.
  for (std::string url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", " http://127.0.0.1/", "", "file:///etc/hostname",
                          "https:/x", "javascript:alert(1)"}) {
    auto r = http_get_text(client, url);
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error(), "URL must start with http:// or https://") << url;
  }
  // The error text alone would not prove that the check comes before the client, so no request may
  // have been recorded either.
  EXPECT_TRUE(client.requests.empty());
  EXPECT_TRUE(http_get_text(client, "http://127.0.0.1/").ok());
  EXPECT_TRUE(http_get_text(client, "https://example.test/a?b=c").ok());
  EXPECT_EQ(client.requests.size(), 2u);
}

TEST(HttpGetText, the_request_names_the_program_and_carries_the_limit_and_time_out) {
  FakeHttpClient client;
  client.answer = body_of("");
  (void)http_get_text(client, "https://example.test/", 250ms);
  (void)http_get_text(client, "https://example.test/");
  // Asserted, because the indexing below needs both requests.
  ASSERT_EQ(client.requests.size(), 2u);
  const HttpRequest& given = client.requests[0];
  EXPECT_EQ(given.url, "https://example.test/");
  EXPECT_EQ(given.headers, (std::vector<std::pair<std::string, std::string>>{
                               {"User-Agent", HTTP_GET_USER_AGENT}, {"Accept", "application/json, text/plain, */*"}}));
  // A search from position 0 can match only at the very start, so the result 0 means the agent
  // begins with this text.
  EXPECT_EQ(HTTP_GET_USER_AGENT.rfind("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                      "Gecko) Chrome/126.0 Safari/537.36 zarvel-vurev/1.0 (+https://",
                                      0),
            0u);
  EXPECT_EQ(given.timeout, 250ms);
  EXPECT_EQ(given.body_limit, 10u * 1024 * 1024);
  // The second call passed no timeout and so gets the default, 15'000 ms.
  EXPECT_EQ(client.requests[1].timeout, 15s);
}

TEST(HttpGetText, the_clients_answer_becomes_the_pages_text) {
  // In the invalid case E9 lacks its continuation bytes and gives one U+FFFD, FF and FE give one
  // each, and the cut sequence E2 82 gives one, not two. The oversized case holds only 100 bytes:
  // the flag decides, not the length.
  struct Case {
    const char* name;
    Result<HttpResponse> answer;
    Result<std::string> expected;
  } cases[] = {
      {"body", body_of("{\"a\":1}"), std::string("{\"a\":1}")},
      {"empty body", body_of(""), std::string()},
      {"invalid UTF-8 is replaced", body_of("caf\xE9 \xFF\xFE ok \xE2\x82"),
       std::string("caf\uFFFD \uFFFD\uFFFD ok \uFFFD")},
      {"over the limit", body_of(std::string(100, 'x'), true),
       Error{"response too big: the body is larger than 10485760 bytes"}},
      {"client error unchanged", Error{"https://example.test/: status code 404"},
       Error{"https://example.test/: status code 404"}},
  };
  for (const Case& c : cases) {
    FakeHttpClient client;
    client.answer = c.answer;
    auto r = http_get_text(client, "https://example.test/");
    // Must hold before the branch, since value() or error() is then read from both results alike.
    ASSERT_EQ(r.ok(), c.expected.ok()) << c.name;
    if (r.ok()) {
      EXPECT_EQ(r.value(), c.expected.value()) << c.name;
    } else {
      EXPECT_EQ(r.error(), c.expected.error()) << c.name;
    }
  }
}

}  // namespace
}  // namespace zarvel
