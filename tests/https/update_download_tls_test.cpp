// The real HTTP client and the update download over TLS, against the local
// servers that tests/https/run_tls_tests.py starts (their addresses come in
// ZARVEL_TEST_HTTPS, ZARVEL_TEST_HTTPS_STRANGER and ZARVEL_TEST_HTTP; the
// test authority in CURL_CA_BUNDLE). What the scripted fakes of
// desk/update_test.cpp cannot show: what libcurl makes of statuses, gzip on
// the wire, a dropped connection and certificates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "desk/update.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/test_files.h"
#include "platform/hex_text.h"
#include "platform/http_client.h"
#include "platform/linux/linux_platform.h"
#include "platform/sha256.h"

namespace zarvel {
namespace {
namespace fs = std::filesystem;

// A missing variable throws, so a run without the servers fails with a hint instead of passing
// unnoticed.
std::string server(const char* variable) {
  const char* url = std::getenv(variable);
  if (url == nullptr) throw std::runtime_error(std::string(variable) + " is not set: run through run_tls_tests.py");
  return url;
}

// What the server's /program/N serves.
std::string program_bytes(size_t size) {
  // The literal is split because "E" is a hex digit and would be read as part of the \x escape.
  std::string body = "\x7f" "ELF";
  while (body.size() < size) body += "zarvel";
  // The loop may overshoot by up to five bytes: for 5000 it stops at 4 + 833 * 6 = 5002, and two
  // are cut off.
  body.resize(size);
  return body;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  auto d = digest.finish();
  return hex_lower(d);
}

// Built on the first call and shared by every test in the process, the fixture's `env` included.
HttpClient& real_client() {
  static std::unique_ptr<HttpClient> client = make_curl_http_client();
  return *client;
}

HttpRequest get_request(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

// Keeps what the client delivers. `start` stays empty until on_start() is called, which lets a
// test tell "no response was handed over" from "an empty body". Both callbacks return Ok, so a
// failed stream() never stems from the reader.
struct RecordingReader : HttpBodyReader {
  std::optional<HttpResponseStart> start;
  std::string body;
  size_t largest_piece = 0;
  Status on_start(const HttpResponseStart& s) override {
    start = s;
    return Status::Ok();
  }
  Status on_piece(std::string_view piece) override {
    body += piece;
    largest_piece = std::max(largest_piece, piece.size());
    return Status::Ok();
  }
};

Status stream(const std::string& url, RecordingReader& reader,
              std::vector<std::pair<std::string, std::string>> headers = {}) {
  HttpRequest request;
  request.url = url;
  request.headers = std::move(headers);
  return real_client().get_streamed(request, reader);
}

// 300000 bytes exceed four pieces of 65536 (262144), so a client keeping the limit has to deliver
// at least five, and on_piece() has to join them in order.
TEST(HttpsClient, streams_a_body_over_tls_in_pieces_of_at_most_64_kib) {
  RecordingReader reader;
  ASSERT_TRUE(stream(server("ZARVEL_TEST_HTTPS") + "/program/300000", reader).ok());
  ASSERT_TRUE(reader.start);
  EXPECT_EQ(reader.start->status, 200);
  EXPECT_EQ(reader.start->content_length, "300000");
  EXPECT_EQ(reader.body, program_bytes(300000));
  EXPECT_LE(reader.largest_piece, 65'536u);
}

TEST(HttpsClient, a_failed_status_is_the_error_text_and_no_body_is_read) {
  const std::string base = server("ZARVEL_TEST_HTTPS");
  for (const char* status : {"404", "500"}) {
    RecordingReader reader;
    const std::string url = base + "/status/" + status;
    EXPECT_EQ(stream(url, reader).error(), url + ": status code " + status);
    EXPECT_FALSE(reader.start) << status;
    EXPECT_EQ(real_client().get(get_request(url)).error(), url + ": status code " + status);
  }
  // After a redirect the error leads with the address that answered and puts the requested one in
  // brackets.
  RecordingReader reader;
  const std::string redirect = base + "/redirect?to=/status/404";
  EXPECT_EQ(stream(redirect, reader).error(), base + "/status/404: status code 404 (redirected from " + redirect + ")");
}

TEST(HttpsClient, a_gzip_body_is_decoded_unless_the_request_names_its_own_encoding) {
  const std::string url = server("ZARVEL_TEST_HTTPS") + "/gzip/5000";
  RecordingReader decoded;
  ASSERT_TRUE(stream(url, decoded).ok());
  EXPECT_EQ(decoded.body, program_bytes(5000));
  // The header is passed on as received although the body is already decoded, so it does not tell
  // whether `body` is still compressed.
  EXPECT_EQ(decoded.start->content_encoding, "gzip");

  RecordingReader raw;
  // This server sends gzip even when asked for "identity". The client then leaves the bytes alone:
  // they begin with the gzip signature 1F 8B, and the declared length matches what the reader got.
  ASSERT_TRUE(stream(url, raw, {{"Accept-Encoding", "identity"}}).ok());
  EXPECT_EQ(raw.body.substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(raw.start->content_length, std::to_string(raw.body.size()));
}

TEST(HttpsClient, a_connection_cut_short_ends_the_body_for_the_reader_to_judge) {
  RecordingReader reader;
  // The client reports success although 30000 of the declared 90000 bytes arrived. A reader that
  // needs the whole body must compare its size with `content_length` itself.
  ASSERT_TRUE(stream(server("ZARVEL_TEST_HTTPS") + "/cut/90000", reader).ok());
  EXPECT_EQ(reader.start->content_length, "90000");
  EXPECT_EQ(reader.body, program_bytes(90000).substr(0, 30000));
}

// The server was reached: its certificate is the reason, not the connection.
TEST(HttpsClient, a_certificate_from_an_unknown_authority_is_refused_as_untrusted) {
  const std::string url = server("ZARVEL_TEST_HTTPS_STRANGER") + "/program/10";
  RecordingReader reader;
  const Status streamed = stream(url, reader);
  ASSERT_FALSE(streamed.ok());
  // rfind(prefix, 0) == 0 means "starts with"; the detail after the prefix is left open and
  // printed on failure.
  EXPECT_EQ(streamed.error().rfind(url + ": Untrusted Certificate: ", 0), 0u) << streamed.error();
  EXPECT_FALSE(reader.start);
  auto got = real_client().get(get_request(url));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().rfind(url + ": Untrusted Certificate: ", 0), 0u) << got.error();
}

// Gives the update code the real HTTP client and real files, but a fake clock, system and process
// launcher. Members are initialised in the order declared, so those used to build `env` must stay
// above it; `*files` in particular needs the pointer already set. The two recording callbacks
// capture `this` and fill `events` and `log`, while the one taking a duration returns at once.
class UpdateOverTls : public ::testing::Test {
 public:
  TempDir dir;
  FakeClock clock;
  FakeOs os;
  std::unique_ptr<Files> files = make_linux_files();
  FakeProcessLauncher processes;
  std::vector<std::string> events;
  std::vector<std::string> log;
  UpdateEnv env{real_client(), clock, os, *files, processes,
                [this](const std::string& name, const std::string& payload) { events.push_back(name + " " + payload); },
                [this](const std::string& line) { log.push_back(line); },
                [](std::chrono::milliseconds) {}};
  const std::string base = server("ZARVEL_TEST_HTTPS");

  std::string destination() const { return (dir.path() / "download").string(); }
};

TEST_F(UpdateOverTls, a_program_is_downloaded_verified_and_kept) {
  const std::string program = program_bytes(300000);
  ASSERT_TRUE(download_update_file(env, base + "/program/300000", sha256_hex(program), destination()).ok());
  EXPECT_EQ(read_file_bytes(destination()), program);
  // How many progress events fall in between is not fixed, so the checks count from both ends.
  // ASSERT stops the test here, since front() and back() on an empty vector are undefined.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), R"(update-progress {"stage":"download","done":0,"total":300000})");
  EXPECT_EQ(events.at(events.size() - 2), R"(update-progress {"stage":"download","done":300000,"total":300000})");
  EXPECT_EQ(events.back(), R"(update-progress {"stage":"verify","done":0,"total":0})");
}

TEST_F(UpdateOverTls, every_failure_on_the_wire_leaves_no_file) {
  const std::string stranger = server("ZARVEL_TEST_HTTPS_STRANGER");
  const std::string plain = server("ZARVEL_TEST_HTTP");
  struct Case {
    std::string url;
    std::string expected_sha256;
    std::string error_start;
  };
  // Every row but the checksum one passes the digest of the intact program, so its error has to
  // come from the transfer or the content.
  const std::string program = program_bytes(90000);
  const std::vector<Case> cases = {
      {base + "/status/404", sha256_hex(program), "download failed: " + base + "/status/404: status code 404"},
      // The server encodes although the download asks for "identity": the
      // file on disk would be the gzip stream, no program.
      {base + "/gzip/90000", sha256_hex(program), "the downloaded file is not a Linux program"},
      {base + "/cut/90000", sha256_hex(program), "download incomplete, please try again"},
      {base + "/program/90000", std::string(64, '0'), "the downloaded file didn't match the expected checksum"},
      {stranger + "/program/90000", sha256_hex(program), "download failed: " + stranger + "/program/90000: Untrusted Certificate: "},
      // An https address may not hand the download to plain http.
      {base + "/redirect?to=" + plain + "/program/90000", sha256_hex(program),
       "download failed: " + plain + "/program/90000: Insecure Redirect: "},
  };
  for (const auto& c : cases) {
    // An old file is put there first, so its absence afterwards proves removal even for rows that
    // never receive a body. The temporary stream closes at the end of this statement, before the
    // download begins.
    std::ofstream(destination()) << "stale";
    const Status got = download_update_file(env, c.url, c.expected_sha256, destination());
    // Ends the whole test, not just this row: error() is only read from a failed status.
    ASSERT_FALSE(got.ok()) << c.url;
    EXPECT_EQ(got.error().rfind(c.error_start, 0), 0u) << c.url << ": " << got.error();
    EXPECT_FALSE(fs::exists(destination())) << c.url;
  }
}

TEST_F(UpdateOverTls, a_plain_http_address_is_refused_before_any_connection) {
  const std::string program = program_bytes(90000);
  // Places the running program in the temporary folder, which is where the check below looks for a
  // ".new" file beside it.
  os.exe = (dir.path() / "zarvel-vurev").string();
  // The server exists and the digest fits its program, which leaves the http scheme as the reason
  // to refuse.
  EXPECT_EQ(install_update(env, server("ZARVEL_TEST_HTTP") + "/program/90000", sha256_hex(program), "2", true).error(),
            "updates must be downloaded over https");
  EXPECT_FALSE(fs::exists(dir.path() / "zarvel-vurev.new"));
  EXPECT_TRUE(processes.spawned.empty());
}

}  // namespace
}  // namespace zarvel
