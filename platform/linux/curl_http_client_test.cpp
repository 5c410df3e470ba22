// The libcurl client against a small HTTP server on 127.0.0.1 run by the
// test itself (the TLS side has its own servers, in tests/https).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fake/resource_use.h"
#include "platform/http_client.h"
#include "platform/linux/linux_platform.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kBodyLimit = 10 * 1024 * 1024;

struct SeenRequest {
  std::string target;  // as sent: a path, or an absolute URL through a proxy
  std::string head;
};

bool send_all(int fd, std::string_view data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string response(int status, const std::string& body, const std::string& extra_headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// Keeps a connection open until the client hangs up. `cap` only bounds a
// client that never does, so the test fails instead of hanging.
void hold_until_the_client_hangs_up(int fd, std::chrono::milliseconds cap) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(cap.count()));
}

// One connection at a time; every answer closes its connection.
class TestHttpServer {
 public:
  using Handler = std::function<void(const SeenRequest&, int fd)>;

  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof(addr);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestHttpServer() {
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string proxy() const { return base(); }
  std::vector<SeenRequest> requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  void serve() {
    while (true) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head.push_back(c);
      SeenRequest req;
      size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
      if (sp1 != std::string::npos && sp2 != std::string::npos) req.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
      req.head = head;
      {
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(req);
      }
      handler_(req, fd);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::vector<SeenRequest> requests_;
};

// One gzip member written piece by piece at the best compression.
class GzipWriter {
 public:
  GzipWriter() { deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); }
  ~GzipWriter() { deflateEnd(&z_); }
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  // The compressed bytes for `data`, flushed as `flush` says.
  std::string write(std::string_view data, int flush) {
    std::string out;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = static_cast<uInt>(data.size());
    char buffer[1 << 16];
    do {
      z_.next_out = reinterpret_cast<Bytef*>(buffer);
      z_.avail_out = sizeof(buffer);
      deflate(&z_, flush);
      out.append(buffer, sizeof(buffer) - z_.avail_out);
    } while (z_.avail_out == 0);
    return out;
  }

 private:
  z_stream z_{};
};

std::string gzip(std::string_view plain) { return GzipWriter().write(plain, Z_FINISH); }

// A gzip member that inflates to `mib` MiB of zeros in about a kilobyte per
// MiB: each MiB is compressed after a full flush, so all of them are the same
// bytes. Its trailer is never checked by a client that stops in time.
std::string gzip_bomb(size_t mib) {
  GzipWriter writer;
  const std::string zeros(1 << 20, '\0');
  std::string bomb = writer.write(zeros, Z_FULL_FLUSH);  // the header and the first MiB
  const std::string each = writer.write(zeros, Z_FULL_FLUSH);
  for (size_t i = 2; i < mib; ++i) bomb += each;
  return bomb + writer.write({}, Z_FINISH);
}

void routes(const SeenRequest& req, int fd) {
  const std::string& t = req.target;
  if (t == "/ok") return (void)send_all(fd, response(200, "hello"));
  if (t == "/404-big") return (void)send_all(fd, response(404, std::string(kBodyLimit + (1u << 20), 'n')));
  if (t.rfind("/404", 0) == 0) return (void)send_all(fd, response(404, "nope"));
  if (t == "/500") return (void)send_all(fd, response(500, "down"));
  if (t == "/to-500") return (void)send_all(fd, response(302, "", "Location: /500\r\n"));
  if (t.rfind("/hops/", 0) == 0) {
    int left = std::stoi(t.substr(6));
    if (left == 0) return (void)send_all(fd, response(200, "arrived"));
    return (void)send_all(fd, response(302, "", "Location: /hops/" + std::to_string(left - 1) + "\r\n"));
  }
  if (t == "/to-file") return (void)send_all(fd, response(302, "", "Location: file:///etc/hostname\r\n"));
  if (t == "/204") return (void)send_all(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  if (t == "/gzip") return (void)send_all(fd, response(200, gzip("hello zzz"), "Content-Encoding: gzip\r\n"));
  if (t == "/x-gzip") return (void)send_all(fd, response(200, gzip("xy"), "Content-Encoding: x-gzip\r\n"));
  if (t.rfind("/gzip-run/", 0) == 0) {
    std::string plain(std::stoull(t.substr(10)), 'a');
    return (void)send_all(fd, response(200, gzip(plain), "Content-Encoding: gzip\r\n"));
  }
  if (t == "/gzip-bomb") {
    static const std::string bomb = gzip_bomb(4096);
    return (void)send_all(fd, response(200, bomb, "Content-Encoding: gzip\r\n"));
  }
  if (t.rfind("/plain/", 0) == 0) return (void)send_all(fd, response(200, std::string(std::stoull(t.substr(7)), 'p')));
  if (t == "/stall") {
    // Half the body, then nothing until the client gives up. A client that
    // waits longer than 10 s sees the connection closed short instead, which
    // is no time-out: only the request's own time-out answers "timed out".
    send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + std::string(500, 'x'));
    hold_until_the_client_hangs_up(fd, 10s);
    return;
  }
  send_all(fd, response(200, "proxied " + t));
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  static constexpr const char* kProxyVars[] = {"ALL_PROXY", "all_proxy",  "HTTPS_PROXY", "https_proxy",
                                               "HTTP_PROXY", "http_proxy", "NO_PROXY",    "no_proxy"};
  void SetUp() override {
    for (const char* name : kProxyVars) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kProxyVars) unsetenv(name);
    for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  Result<HttpResponse> get(const std::string& url, std::chrono::milliseconds timeout = 60s) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    request.body_limit = kBodyLimit;
    return client_->get(request);
  }

  std::map<std::string, std::string> saved_;
  std::unique_ptr<HttpClient> client_ = make_curl_http_client();
};

TEST_F(CurlHttpClientTest, sends_the_requests_headers_asks_for_gzip_and_returns_the_body) {
  TestHttpServer server(routes);
  HttpRequest request;
  request.url = server.base() + "/ok";
  request.headers = {{"User-Agent", "zarvel-test/1"}, {"Accept", "text/plain"}};
  auto r = client_->get(request);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().status, 200);
  EXPECT_EQ(r.value().body, "hello");
  EXPECT_FALSE(r.value().body_exceeded);
  const std::string head = server.requests().at(0).head;
  for (const char* line : {"User-Agent: zarvel-test/1\r\n", "Accept: text/plain\r\n", "Accept-Encoding: gzip\r\n"}) {
    EXPECT_NE(head.find(line), std::string::npos) << line << " in " << head;
  }
}

TEST_F(CurlHttpClientTest, status_errors_name_the_url_and_the_redirect) {
  TestHttpServer server(routes);
  struct Case {
    std::string path;
    std::optional<std::string> error;  // nothing = success
  } cases[] = {
      {"/404?q=1&x=y", server.base() + "/404?q=1&x=y: status code 404"},
      // Decided from the headers: a body over the size limit does not hide it.
      {"/404-big", server.base() + "/404-big: status code 404"},
      {"/to-500", server.base() + "/500: status code 500 (redirected from " + server.base() + "/to-500)"},
      {"/204", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = get(server.base() + c.path);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.path;
      EXPECT_EQ(r.error(), *c.error);
    } else {
      ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
      EXPECT_EQ(r.value().body, "");
    }
  }
}

TEST_F(CurlHttpClientTest, follows_five_redirects_on_the_web_only) {
  TestHttpServer server(routes);
  auto five = get(server.base() + "/hops/5");
  ASSERT_TRUE(five.ok()) << five.error();
  EXPECT_EQ(five.value().body, "arrived");
  EXPECT_EQ(five.value().final_url, server.base() + "/hops/0");

  auto six = get(server.base() + "/hops/6");
  ASSERT_FALSE(six.ok());
  EXPECT_NE(six.error().find("Too Many Redirects"), std::string::npos) << six.error();

  auto file = get(server.base() + "/to-file");
  ASSERT_FALSE(file.ok());
  EXPECT_NE(file.error().find("Unknown Scheme"), std::string::npos) << file.error();
}

TEST_F(CurlHttpClientTest, decodes_gzip_and_applies_the_size_limit_to_decoded_bytes) {
  TestHttpServer server(routes);
  EXPECT_EQ(get(server.base() + "/gzip").value().body, "hello zzz");
  EXPECT_EQ(get(server.base() + "/x-gzip").value().body, "xy");

  struct Case {
    std::string path;
    bool exceeded;
  } cases[] = {
      {"/plain/" + std::to_string(kBodyLimit + 1), true},
      // A few KiB on the wire, as much as the limit or more once decoded.
      {"/gzip-run/" + std::to_string(kBodyLimit), false},
      {"/gzip-run/" + std::to_string(kBodyLimit + 1), true},
  };
  for (const Case& c : cases) {
    auto r = get(server.base() + c.path);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
    EXPECT_EQ(r.value().body_exceeded, c.exceeded) << c.path;
    if (!c.exceeded) EXPECT_EQ(r.value().body.size(), kBodyLimit) << c.path;
    EXPECT_LE(r.value().body.size(), kBodyLimit) << c.path;
  }
}

TEST_F(CurlHttpClientTest, gzip_bomb_stops_as_soon_as_its_decoded_size_passes_the_limit) {
  TestHttpServer server(routes);
  ResourceUse before = resource_use_now();
  auto r = get(server.base() + "/gzip-bomb");
  ResourceUse cost = resource_use_since(before);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().body_exceeded);
  // 4 GiB once decoded (4 MiB on the wire, made by the server in this
  // process): stopping at the 10 MiB limit costs a few dozen MiB at most.
  EXPECT_LT(cost.peak_rss_mib, 96);
  EXPECT_LT(cost.cpu_seconds, 2.0);
}

TEST_F(CurlHttpClientTest, the_requests_time_out_covers_a_body_that_stops_arriving) {
  TestHttpServer server(routes);
  // Long enough that even a busy machine has connected and read the first
  // half before it runs out, so it is the stalled body that it cuts short.
  auto r = get(server.base() + "/stall", 3s);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
}

TEST_F(CurlHttpClientTest, transport_failures_carry_words_the_page_recognises) {
  // A port nobody listens on: connection refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  ::close(fd);
  auto refused = get(url);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind(url + ": Connection Failed: ", 0), 0u) << refused.error();

  auto bare = get("http://");
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().rfind("Bad URL: ", 0), 0u) << bare.error();
}

TEST_F(CurlHttpClientTest, proxy_is_the_first_valid_variable_in_order) {
  TestHttpServer first(routes), second(routes);
  const std::string target = "http://zarvel-proxy-test.invalid/p?x=1";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> env;
    TestHttpServer* expected;
  } cases[] = {
      {"HTTPS_PROXY serves http too", {{"HTTPS_PROXY", first.proxy()}}, &first},
      {"ALL_PROXY before HTTPS_PROXY", {{"HTTPS_PROXY", second.proxy()}, {"ALL_PROXY", first.proxy()}}, &first},
      {"invalid ALL_PROXY is skipped", {{"ALL_PROXY", "http://"}, {"all_proxy", second.proxy()}}, &second},
      {"https_proxy before HTTP_PROXY", {{"HTTP_PROXY", first.proxy()}, {"https_proxy", second.proxy()}}, &second},
      {"http_proxy last", {{"http_proxy", first.proxy()}}, &first},
      {"NO_PROXY is not honoured", {{"http_proxy", second.proxy()}, {"NO_PROXY", "*"}}, &second},
  };
  for (const Case& c : cases) {
    for (const char* name : kProxyVars) unsetenv(name);
    for (auto& [name, value] : c.env) setenv(name, value.c_str(), 1);
    size_t before = c.expected->requests().size();
    auto r = get(target);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(r.value().body, "proxied " + target) << c.name;
    EXPECT_EQ(c.expected->requests().size(), before + 1) << c.name;
  }
}

}  // namespace
}  // namespace zarvel
