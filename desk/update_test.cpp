/*
 * Runs the updater against a scripted HTTP server and fake clock, files, system and processes, so
 * nothing leaves the test and time moves only when the script says so. The fixture wires these
 * into one UpdateEnv and records events, log lines and requested exits in vectors that the tests
 * compare as a whole. Text helpers come first, then the download with its failures, then the two
 * kinds of installation. The failure tables check what is left on disk as well as the error text.
 */
#include "desk/update.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/fake_process.h"
#include "platform/hex_text.h"
#include "platform/sha256.h"

namespace zarvel {
namespace {
using namespace std::chrono_literals;

// Works out the checksum to expect from the test's own bytes, so scripted bodies can change
// without new constants.
std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  auto d = digest.finish();
  return hex_lower(d);
}

// Serves one scripted response piece by piece; the clock moves before each piece.
struct ScriptedServer : HttpClient {
  // Status 200 with neither a length nor an encoding, until a test sets them.
  HttpResponseStart start{200, std::nullopt, std::nullopt};
  std::vector<std::pair<std::chrono::milliseconds, std::string>> pieces;
  // Fails before on_start, as a refused request does; the download then counts as never started.
  std::optional<std::string> fail_before_start;
  // Fails once all pieces are delivered, like a connection that is cut off in the middle of a
  // body.
  std::optional<std::string> fail_after_pieces;
  FakeClock* clock = nullptr;
  std::vector<HttpRequest> requests;

  // The updater is expected to stream; a plain get would show up as this error.
  Result<HttpResponse> get(const HttpRequest&) override { return Error{"not used"}; }
  Status get_streamed(const HttpRequest& request, HttpBodyReader& reader) override {
    requests.push_back(request);
    if (fail_before_start) return Error{*fail_before_start};
    Status s = reader.on_start(start);
    // An error from the reader ends the transfer and is handed back unchanged, which lets the
    // updater recognise its own message.
    if (!s.ok()) return s;
    for (auto& [wait, bytes] : pieces) {
      clock->advance(wait);
      s = reader.on_piece(bytes);
      if (!s.ok()) return s;
    }
    if (fail_after_pieces) return Error{*fail_after_pieces};
    return Status::Ok();
  }
};

// The smallest body that passes the format check, 104 bytes in all. The literal is split because
// "\x7fE" would be read as one longer hex escape, E being a hex digit too.
const std::string kProgram = std::string("\x7f" "ELF", 4) + std::string(100, 'x');

class UpdateTest : public ::testing::Test {
 public:
  FakeClock clock;
  FakeOs os;
  FakeFiles files;
  FakeProcessLauncher processes;
  ScriptedServer server;
  std::vector<std::string> events;
  std::vector<std::string> log;
  // Exit requests are only recorded with their delay, so the test process keeps running.
  std::vector<std::chrono::milliseconds> exits;
  // Holds references to the members above, which must be declared before it so that they exist
  // when it is built.
  UpdateEnv env{server, clock, os, files, processes,
                [this](const std::string& name, const std::string& payload) { events.push_back(name + " " + payload); },
                [this](const std::string& line) { log.push_back(line); },
                [this](std::chrono::milliseconds d) { exits.push_back(d); }};

  const std::string exe = "/opt/zarvel/zarvel-vurev";

  void SetUp() override {
    // The server needs the fixture's clock to move time between pieces; without it, delivering a
    // piece would use a null pointer.
    server.clock = &clock;
    os.exe = exe;
    os.temp = "/tmp";
    files.add_folder("/tmp");
    // 0751 is neither a usual default nor what the installer path gives, so finding it on the new
    // file shows that it was copied.
    files.add_file(exe, "old version", 0751);
  }
  // Delivers the body as one piece without delay. The announced length is the true one unless a
  // test passes another to provoke a mismatch.
  void serve(const std::string& body, std::optional<std::string> length = std::nullopt) {
    server.start.content_length = length ? length : std::optional<std::string>(std::to_string(body.size()));
    server.pieces = {{0ms, body}};
  }
  std::string dest() const { return "/tmp/download"; }
};

// The two 20-digit values sit on either side of the 64-bit limit: the larger one must read as 0,
// not wrap around.
TEST(UpdateText, reads_content_length_and_checksums_as_the_download_does) {
  const std::vector<std::pair<std::optional<std::string>, uint64_t>> lengths = {
      {std::nullopt, 0}, {"", 0},   {"+", 0},    {"-", 0},     {"-5", 0}, {" 12 ", 12}, {"+12", 12},
      {"1a", 0},         {"1 2", 0}, {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", 0}};
  for (const auto& [header, expected] : lengths) {
    EXPECT_EQ(announced_length({200, header, std::nullopt}), expected) << header.value_or("(absent)");
  }
  const std::string lower(64, 'a');
  EXPECT_EQ(valid_sha256("  " + std::string(64, 'A') + "\n"), lower);
  EXPECT_EQ(valid_sha256(std::string(63, 'a')), std::nullopt);
  EXPECT_EQ(valid_sha256(std::string(63, 'a') + "g"), std::nullopt);
  // Checks the test's own helper against the well-known digest of "abc", since other tests take
  // their expected values from it.
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdateText, installer_names_keep_only_safe_characters) {
  // Blanks and slashes go while dots stay, so "/../" shrinks to ".." inside a longer name.
  EXPECT_EQ(sanitize_installer_version(" 2.0.1 beta/../x"), "2.0.1beta..x");
  // Forty digits are cut to the limit of 32.
  EXPECT_EQ(sanitize_installer_version(std::string(40, '7')), std::string(32, '7'));
  EXPECT_EQ(sanitize_installer_version("/ \\ *"), "latest");
}

TEST_F(UpdateTest, refuses_plain_http_and_bad_checksums_before_any_network_access) {
  EXPECT_EQ(install_update(env, "http://x/a", std::string(64, 'a'), "2", true).error(),
            "updates must be downloaded over https");
  // The scheme is compared by exact case, so a capitalised one is refused as well.
  EXPECT_EQ(install_update(env, "HTTPS://x/a", std::string(64, 'a'), "2", true).error(),
            "updates must be downloaded over https");
  EXPECT_EQ(install_update(env, "https://x/a", "abc", "2", true).error(), "the update has no valid checksum");
  // No request was recorded, which proves the refusals come before the network.
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(UpdateTest, downloads_with_the_updater_headers_and_reports_progress_in_order) {
  server.start.content_length = std::to_string(kProgram.size());
  // The first piece is reported at once; later ones at most every 120 ms.
  server.pieces = {{5ms, kProgram.substr(0, 10)}, {50ms, kProgram.substr(10, 10)}, {80ms, kProgram.substr(20, 10)},
                   {10ms, kProgram.substr(30)}};
  // The pieces arrive at 5, 55, 135 and 145 ms. The first is reported, the second comes 50 ms
  // later and is not, the third comes 130 ms after the last report and is. The fourth is too soon,
  // so 104 appears only through the final report.
  ASSERT_TRUE(download_update_file(env, "https://h/u", sha256_hex(kProgram), dest()).ok());
  EXPECT_EQ(files.bytes(dest()), kProgram);
  EXPECT_EQ(events, (std::vector<std::string>{
                        R"(update-progress {"stage":"download","done":0,"total":104})",
                        R"(update-progress {"stage":"download","done":10,"total":104})",
                        R"(update-progress {"stage":"download","done":30,"total":104})",
                        R"(update-progress {"stage":"download","done":104,"total":104})",
                        R"(update-progress {"stage":"verify","done":0,"total":0})"}));
  const auto& headers = server.requests.at(0).headers;
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{
                         {"User-Agent", "zarvel-notch-updater/1.0"},
                         {"Accept-Encoding", "identity"},
                         {"Cache-Control", "no-cache"}}));
  EXPECT_EQ(server.requests.at(0).timeout, 600s);
  EXPECT_TRUE(server.requests.at(0).https_only);
}

TEST_F(UpdateTest, an_encoded_body_has_no_known_size_and_skips_the_length_check) {
  // An announced length of 1 would fail for 104 bytes if it were used.
  serve(kProgram, "1");
  // The blanks and mixed case show that the header is trimmed before it is compared with
  // "identity".
  server.start.content_encoding = " GZip ";
  ASSERT_TRUE(download_update_file(env, "https://h/u", sha256_hex(kProgram), dest()).ok());
  EXPECT_EQ(events.front(), R"(update-progress {"stage":"download","done":0,"total":0})");
  // The event before "verify" is the final download report; with no known size, the bytes received
  // serve as the total.
  EXPECT_EQ(events.at(events.size() - 2), R"(update-progress {"stage":"download","done":104,"total":104})");
}

// Every case starts with a stale file at the destination, so one that fails before opening the
// file must still remove it.
TEST_F(UpdateTest, every_failed_download_leaves_no_file) {
  struct Case {
    const char* name;
    std::function<void(UpdateTest&)> arrange;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"announced too large", [](UpdateTest& t) { t.serve(kProgram, "314572801"); }, "the update file is too large"},
      {"short body", [](UpdateTest& t) { t.serve(kProgram, "105"); }, "download incomplete, please try again"},
      {"long body", [](UpdateTest& t) { t.serve(kProgram, "100"); }, "download incomplete, please try again"},
      {"html page", [](UpdateTest& t) { t.serve("<html>error</html>"); }, "the downloaded file is not a Linux program"},
      {"one byte", [](UpdateTest& t) { t.serve("\x7f"); }, "the downloaded file is not a Linux program"},
      {"request failed", [](UpdateTest& t) { t.server.fail_before_start = "https://h/u: status code 404"; },
       "download failed: https://h/u: status code 404"},
      {"cut off", [](UpdateTest& t) { t.serve(kProgram); t.server.fail_after_pieces = "https://h/u: timed out"; },
       "download interrupted: https://h/u: timed out"},
      {"cannot open", [](UpdateTest& t) { t.serve(kProgram); t.files.fail(FakeFiles::Op::kOpen, t.dest(), "Permission denied"); },
       "couldn't save the update: Permission denied"},
      {"disk full", [](UpdateTest& t) { t.serve(kProgram); t.files.fail(FakeFiles::Op::kWrite, t.dest(), "No space left on device"); },
       "couldn't save the update: No space left on device"},
      {"lost at close", [](UpdateTest& t) { t.serve(kProgram); t.files.fail(FakeFiles::Op::kClose, t.dest(), "Input/output error"); },
       "couldn't save the update: Input/output error"},
  };
  for (const auto& c : cases) {
    // A new server for each case, so lengths and failures do not carry over; the clock pointer is
    // lost with it and is set again.
    server = ScriptedServer{};
    server.clock = &clock;
    files.add_file(dest(), "stale");
    c.arrange(*this);
    // The checksum is always that of the good program, so each case has to be stopped by an
    // earlier check than the digest.
    EXPECT_EQ(download_update_file(env, "https://h/u", sha256_hex(kProgram), dest()).error(), c.error) << c.name;
    EXPECT_FALSE(files.exists(dest())) << c.name;
  }
}

// One byte less than the refused size in the table above. The download gets past the size limit
// and fails only later, because the body is shorter than announced.
TEST_F(UpdateTest, the_largest_announced_size_is_accepted) {
  serve(kProgram, "314572800");
  EXPECT_EQ(download_update_file(env, "https://h/u", sha256_hex(kProgram), dest()).error(),
            "download incomplete, please try again");
  EXPECT_EQ(events.front(), R"(update-progress {"stage":"download","done":0,"total":314572800})");
}

TEST_F(UpdateTest, a_checksum_mismatch_deletes_the_file_and_logs_both_digests) {
  // The body is a proper program of the right length, so only the digest comparison can reject it.
  serve(kProgram);
  const std::string expected(64, '0');
  EXPECT_EQ(download_update_file(env, "https://h/u", expected, dest()).error(),
            "the downloaded file didn't match the expected checksum");
  EXPECT_FALSE(files.exists(dest()));
  EXPECT_EQ(log, (std::vector<std::string>{"update: checksum mismatch, expected " + expected + ", got " +
                                           sha256_hex(kProgram)}));
}

TEST_F(UpdateTest, portable_update_swaps_starts_the_new_version_and_exits) {
  serve(kProgram);
  // The checksum is given with blanks around it, which must be trimmed before the comparison.
  ASSERT_TRUE(install_update(env, "https://h/u?v=2", " " + sha256_hex(kProgram) + " ", "2.0.0", true).ok());
  EXPECT_EQ(files.bytes(exe), kProgram);
  EXPECT_EQ(files.stat(exe).value().permissions, 0751u);
  // The previous program stays behind as the backup; the update does not delete it after success.
  EXPECT_EQ(files.bytes(exe + ".old"), "old version");
  EXPECT_FALSE(files.exists(exe + ".new"));
  ASSERT_EQ(processes.spawned.size(), 1u);
  EXPECT_EQ(processes.spawned[0].program, exe);
  EXPECT_EQ(processes.spawned[0].args, std::vector<std::string>{"--updated"});
  EXPECT_EQ(events.back(), R"(update-progress {"stage":"install","done":0,"total":0})");
  EXPECT_EQ(log, std::vector<std::string>{"update: replaced the portable app with 2.0.0"});
  // The portable delay; the installer path asks for a longer one.
  EXPECT_EQ(exits, std::vector<std::chrono::milliseconds>{300ms});
}

// Each step of the swap failing in turn: the program file the user starts is
// the old one afterwards (when even the way back fails, the old one is kept
// as ".old", never deleted), and the program does not exit.
TEST_F(UpdateTest, a_portable_update_that_fails_at_any_step_leaves_the_old_version) {
  using Op = FakeFiles::Op;
  const std::string old = exe + ".old", fresh = exe + ".new";
  struct Case {
    const char* name;
    // The operations that fail, each tied to one path, so a rename can fail for one file and work
    // for another.
    std::vector<std::pair<Op, std::string>> faults;
    bool spawn_fails;
    std::string error;
    // Expected contents after the failure, where nullopt means that no such file exists.
    std::optional<std::string> at_exe, at_old;
    std::optional<std::string> at_fresh = std::nullopt;
  };
  // A backup that is already there shows how far the update got: it survives failures before the
  // swap and is gone once the swap has begun.
  const std::string earlier = "from an earlier update";
  const std::vector<Case> cases = {
      {"permissions unreadable", {{Op::kStat, exe}}, false, "couldn't replace the app file: E", "old version", earlier},
      {"permissions refused", {{Op::kSetPermissions, fresh}}, false, "couldn't replace the app file: E",
       "old version", earlier},
      // Left for the next start, which clears ".new" before anything else.
      {"first move", {{Op::kRename, exe}}, false, "couldn't replace the app file: E", "old version", std::nullopt,
       kProgram},
      {"second move", {{Op::kRename, fresh}}, false, "couldn't replace the app file: E", "old version", std::nullopt},
      {"second move and the way back", {{Op::kRename, fresh}, {Op::kRename, old}}, false,
       "couldn't replace the app file: E", std::nullopt, "old version"},
      {"new version does not start", {}, true, "couldn't start the new version: Permission denied", "old version",
       std::nullopt},
      {"does not start, way back fails", {{Op::kRename, old}}, true,
       "couldn't start the new version: Permission denied", kProgram, "old version"},
  };
  for (const Case& c : cases) {
    // Each case gets its own file system, so neither moved files nor injected faults reach the
    // next one.
    FakeFiles cleared;
    // Everything but the files is shared with the fixture, so exits and log lines collect over all
    // cases.
    UpdateEnv case_env{server, clock, os, cleared, processes, env.emit, env.log, env.exit_after};
    cleared.add_folder("/tmp");
    cleared.add_file(exe, "old version", 0751);
    cleared.add_file(old, earlier);
    for (const auto& [op, path] : c.faults) cleared.fail(op, path, "E");
    // The launcher is shared, so its failure is set or cleared in each round.
    processes.fail_with = c.spawn_fails ? std::optional<std::string>("Permission denied") : std::nullopt;
    serve(kProgram);
    EXPECT_EQ(install_update(case_env, "https://h/u", sha256_hex(kProgram), "2", true).error(), c.error) << c.name;
    // bytes() is compared with an optional, so one line checks both presence and content.
    EXPECT_EQ(cleared.bytes(exe), c.at_exe) << c.name;
    EXPECT_EQ(cleared.bytes(old), c.at_old) << c.name;
    EXPECT_EQ(cleared.bytes(fresh), c.at_fresh) << c.name;
    // The vector is never cleared, so an exit asked for by any earlier case would show here too.
    EXPECT_TRUE(exits.empty()) << c.name;
  }
}

TEST_F(UpdateTest, installer_update_clears_the_folder_and_starts_a_runnable_installer) {
  const std::string folder = "/tmp/zarvel-notch-update";
  // A folder inside the update folder must outlast the clean-up, while the earlier installer
  // beside it must go.
  files.add_folder(folder + "/kept");
  files.add_file(folder + "/zarvel-notch-1.0-setup", "earlier");
  serve(kProgram);
  // The last argument chooses the installer path; the blank and the slash in the version must not
  // reach the file name.
  ASSERT_TRUE(install_update(env, "https://h/u", sha256_hex(kProgram), "2.0 rc/1", false).ok());
  const std::string installer = folder + "/zarvel-notch-2.0rc1-setup";
  EXPECT_EQ(files.bytes(installer), kProgram);
  EXPECT_EQ(files.paths_under(folder), (std::vector<std::string>{folder + "/kept", installer}));
  // 0744 is what the saved file had plus the owner's execute bit; the 0751 of the installed
  // program plays no part here.
  EXPECT_EQ(files.stat(installer).value().permissions, 0744u);
  ASSERT_EQ(processes.spawned.size(), 1u);
  EXPECT_EQ(processes.spawned[0].program, installer);
  EXPECT_EQ(processes.spawned[0].args, (std::vector<std::string>{"/P", "/UPDATE", "/R", "/ARGS", "--updated"}));
  // Replacing the program is left to the installer, so the updater must not have touched it.
  EXPECT_EQ(files.bytes(exe), "old version");
  // The log keeps the version as it was given; only the file name uses the reduced form.
  EXPECT_EQ(log, std::vector<std::string>{"update: started installer for 2.0 rc/1"});
  EXPECT_EQ(exits, std::vector<std::chrono::milliseconds>{700ms});
}

}  // namespace
}  // namespace zarvel
