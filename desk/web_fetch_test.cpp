// The web fetch end to end: http_get_text on the real libcurl client against
// a small HTTP server on 127.0.0.1 run by the test itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "desk/stored_png.h"
#include "desk/web_fetch.h"
#include "platform/fake/resource_use.h"

namespace zarvel {
namespace {

using namespace std::chrono_literals;

struct SeenRequest {
  std::string target;  // as sent: a path, or an absolute URL through a proxy
  std::string head;
};

bool send_all(int fd, const std::string& data) {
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

// A gzip member with one fixed-Huffman deflate block: literals, and runs of a
// repeated byte as length-258 / distance-1 matches, so 10 MiB shrink to ~64 KiB.
std::string gzip_of(const std::string& prefix, char run_byte, size_t run_length) {
  std::string out = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  uint32_t acc = 0;
  int n = 0;
  auto put = [&](uint32_t v, int count) {
    acc |= v << n;
    n += count;
    while (n >= 8) {
      out.push_back(char(acc & 0xFF));
      acc >>= 8;
      n -= 8;
    }
  };
  auto huff = [&](uint32_t code, int len) {  // Huffman codes go most significant bit first
    uint32_t r = 0;
    for (int i = 0; i < len; ++i) r |= ((code >> i) & 1) << (len - 1 - i);
    put(r, len);
  };
  auto literal = [&](unsigned char ch) { ch < 144 ? huff(0x30 + ch, 8) : huff(0x190 + ch - 144, 9); };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman codes
  for (unsigned char ch : prefix) literal(ch);
  size_t left = run_length;
  if (left > 0) {
    literal(static_cast<unsigned char>(run_byte));
    --left;
  }
  for (; left >= 258; left -= 258) {
    huff(0xC5, 8);  // length 258 (code 285)
    huff(0, 5);     // distance 1
  }
  for (; left > 0; --left) literal(static_cast<unsigned char>(run_byte));
  huff(0, 7);  // end of block
  if (n > 0) out.push_back(char(acc & 0xFF));

  std::string plain = prefix + std::string(run_length, run_byte);
  uint32_t crc = png_crc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
  for (uint32_t v : {crc, static_cast<uint32_t>(plain.size())}) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  }
  return out;
}

// A gzip member that inflates to `mib` MiB of zeros in about a kilobyte per
// MiB: each MiB is compressed after a full flush, so all of them are the same
// bytes. Its trailer is never checked by a client that stops in time.
std::string gzip_bomb(size_t mib) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(1 << 20, '\0');
  auto compress_once = [&](int flush) {
    std::string out(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string bomb = compress_once(Z_FULL_FLUSH);  // the header and the first MiB
  const std::string each = compress_once(Z_FULL_FLUSH);
  for (size_t i = 2; i < mib; ++i) bomb += each;
  bomb += compress_once(Z_FINISH);
  deflateEnd(&z);
  return bomb;
}

class HttpGetTest : public ::testing::Test {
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

  Result<std::string> get(const std::string& url, std::chrono::milliseconds timeout = 60s) {
    return http_get_text(*client_, url, timeout);
  }

  std::map<std::string, std::string> saved_;
  std::unique_ptr<HttpClient> client_ = make_curl_http_client();
};

void routes(const SeenRequest& req, int fd) {
  const std::string& t = req.target;
  if (t == "/ok") return (void)send_all(fd, response(200, "hello"));
  if (t == "/404-big") return (void)send_all(fd, response(404, std::string(11u << 20, 'n')));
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
  if (t == "/gzip") return (void)send_all(fd, response(200, gzip_of("hello ", 'z', 3), "Content-Encoding: gzip\r\n"));
  if (t == "/x-gzip") return (void)send_all(fd, response(200, gzip_of("x", 'y', 1), "Content-Encoding: x-gzip\r\n"));
  if (t.rfind("/gzip-run/", 0) == 0) {
    size_t length = std::stoull(t.substr(10));
    return (void)send_all(fd, response(200, gzip_of("", 'a', length), "Content-Encoding: gzip\r\n"));
  }
  if (t == "/gzip-bomb") {
    static const std::string bomb = gzip_bomb(4096);
    return (void)send_all(fd, response(200, bomb, "Content-Encoding: gzip\r\n"));
  }
  if (t.rfind("/plain/", 0) == 0) return (void)send_all(fd, response(200, std::string(std::stoull(t.substr(7)), 'p')));
  if (t == "/latin1") return (void)send_all(fd, response(200, "caf\xE9 \xFF\xFE ok \xE2\x82"));
  if (t == "/slow") {
    // Every single read is quick, but the whole body never arrives in time.
    send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 40 && send_all(fd, "x"); ++i) std::this_thread::sleep_for(20ms);
    return;
  }
  send_all(fd, response(200, "proxied " + t));
}

TEST_F(HttpGetTest, UrlRuleIsCheckedBeforeAnyConnection) {
  TestHttpServer server(routes);
  for (std::string url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", " http://127.0.0.1/", "", "file:///etc/hostname"}) {
    auto r = get(url);
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error(), "URL must start with http:// or https://") << url;
  }
  auto bare = get("http://");
  ASSERT_FALSE(bare.ok());
  EXPECT_NE(bare.error().find("Bad URL"), std::string::npos) << bare.error();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpGetTest, SendsTheProgramsHeadersAndReturnsTheBody) {
  TestHttpServer server(routes);
  auto r = get(server.base() + "/ok");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), "hello");
  const std::string head = server.requests().at(0).head;
  EXPECT_NE(head.find("User-Agent: " + HTTP_GET_USER_AGENT + "\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Accept: application/json, text/plain, */*\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Accept-Encoding: gzip\r\n"), std::string::npos) << head;
  EXPECT_EQ(HTTP_GET_USER_AGENT.rfind("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                      "Gecko) Chrome/126.0 Safari/537.36 zarvel-vurev/1.0 (+https://",
                                      0),
            0u);
}

TEST_F(HttpGetTest, StatusErrorsNameTheUrlAndTheRedirect) {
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
      EXPECT_EQ(r.value(), "");
    }
  }
}

TEST_F(HttpGetTest, FollowsFiveRedirectsOnTheWebOnly) {
  TestHttpServer server(routes);
  auto five = get(server.base() + "/hops/5");
  ASSERT_TRUE(five.ok()) << five.error();
  EXPECT_EQ(five.value(), "arrived");

  auto six = get(server.base() + "/hops/6");
  ASSERT_FALSE(six.ok());
  EXPECT_NE(six.error().find("Too Many Redirects"), std::string::npos) << six.error();

  auto file = get(server.base() + "/to-file");
  ASSERT_FALSE(file.ok());
  EXPECT_NE(file.error().find("Unknown Scheme"), std::string::npos) << file.error();
}

TEST_F(HttpGetTest, DecodesGzipAndAppliesTheSizeLimitToDecodedBytes) {
  TestHttpServer server(routes);
  EXPECT_EQ(get(server.base() + "/gzip").value(), "hello zzz");
  EXPECT_EQ(get(server.base() + "/x-gzip").value(), "xy");

  constexpr size_t kLimit = 10 * 1024 * 1024;
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"/plain/" + std::to_string(kLimit + 1), false},
      // About 64 KiB on the wire, over the limit once decoded.
      {"/gzip-run/" + std::to_string(kLimit), true},
      {"/gzip-run/" + std::to_string(kLimit + 1), false},
  };
  for (const Case& c : cases) {
    auto r = get(server.base() + c.path);
    ASSERT_EQ(r.ok(), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(r.value().size(), kLimit) << c.path;
    } else {
      EXPECT_NE(r.error().find("too big"), std::string::npos) << r.error();
    }
  }
}

TEST_F(HttpGetTest, GzipBombIsRefusedAsSoonAsItsDecodedSizePassesTheLimit) {
  TestHttpServer server(routes);
  ResourceUse before = resource_use_now();
  auto r = get(server.base() + "/gzip-bomb");
  ResourceUse cost = resource_use_since(before);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("too big"), std::string::npos) << r.error();
  // 4 GiB once decoded (4 MiB on the wire, made by the server in this
  // process): stopping at the 10 MiB limit costs a few dozen MiB at most.
  EXPECT_LT(cost.peak_rss_mib, 96);
  EXPECT_LT(cost.cpu_seconds, 2.0);
}

TEST_F(HttpGetTest, InvalidUtf8BecomesReplacementCharacters) {
  TestHttpServer server(routes);
  EXPECT_EQ(get(server.base() + "/latin1").value(), "caf\uFFFD \uFFFD\uFFFD ok \uFFFD");
}

TEST_F(HttpGetTest, OverallTimeOutCoversTheSlowBody) {
  TestHttpServer server(routes);
  auto start = std::chrono::steady_clock::now();
  auto r = get(server.base() + "/slow", 250ms);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
  // Far below the default 15 s: the short time-out was the one applied.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(HttpGetTest, TransportFailuresCarryWordsThePageRecognises) {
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
  auto r = get(url);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind(url + ": Connection Failed: ", 0), 0u) << r.error();
}

TEST_F(HttpGetTest, ProxyIsTheFirstValidVariableInOrder) {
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
    EXPECT_EQ(r.value(), "proxied " + target) << c.name;
    EXPECT_EQ(c.expected->requests().size(), before + 1) << c.name;
  }
}

}  // namespace
}  // namespace zarvel
