/*
 * Tests the line parser, the reading in chunks and the start of the reader child, all on fakes.
 * The parser runs over a table; the other tests feed a fake stream or launcher and compare the
 * payloads the fake app recorded.
 */
#include "monitors/brightness.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/test_services.h"
#include "core/exit.h"
#include "core/log_capture.h"
#include "platform/fake/fake_brightness_reader.h"

namespace zarvel {
namespace {

TEST(ParseBrightnessLine, whole_numbers_only) {
  // 2147483648 fits in 32 bits only with a minus sign. "5 7" fails because trimming touches just
  // the ends.
  struct Case {
    const char* line;
    std::optional<int32_t> value;
  } cases[] = {
      {"57", 57},           {"  57\t", 57},       {"+57", 57},          {"-1", -1},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
      {"", std::nullopt},   {"+", std::nullopt},  {"5 7", std::nullopt}, {"abc", std::nullopt},
      {"57%", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_brightness_line(c.line), c.value) << '"' << c.line << '"';
}

class BrightnessTest : public HostTest {};

TEST_F(BrightnessTest, every_parsed_line_is_sent_until_the_output_ends) {
  FakeByteStream out;
  // Chunks do not match lines: "5" and "7\r\n" join to 57, "4" and "2\n" to 42. The warning and
  // the blank line are skipped without ending the reading.
  out.chunks = {"5", "7\r\n-1\nWARNING: x\n\n +80 \n4", "2\n"};
  read_brightness_lines(out, app);
  EXPECT_EQ(app->payloads_of("brightness"),
            (std::vector<std::string>{R"({"supported":true,"value":57})", R"({"supported":false,"value":0})",
                                      R"({"supported":true,"value":80})", R"({"supported":true,"value":42})"}));
}

TEST_F(BrightnessTest, invalid_text_or_a_read_error_ends_the_reading) {
  FakeByteStream bad_text;
  // The byte 0xff cannot occur in UTF-8, so reading stops there: 10 was already sent, 20 never is.
  bad_text.chunks = {"10\n\xff\n20\n"};
  read_brightness_lines(bad_text, app);
  FakeByteStream failing;
  failing.chunks = {"30\n"};
  failing.fail_at_end = true;
  read_brightness_lines(failing, app);
  EXPECT_EQ(app->payloads_of("brightness"),
            (std::vector<std::string>{R"({"supported":true,"value":10})", R"({"supported":true,"value":30})"}));
}

TEST_F(BrightnessTest, the_reader_watches_this_process_and_is_kept_for_the_exit_paths) {
  desktop.own_pid = 1234;
  fakes.brightness_reader.lines = {"64\n"};
  brightness_watch_loop(env, app);
  EXPECT_EQ(fakes.brightness_reader.parent, 1234u);
  EXPECT_EQ(app->payloads_of("brightness"), std::vector<std::string>{R"({"supported":true,"value":64})"});
  // The end of the output does not stop the child; stop_brightness_helper does, finding it in
  // BRIGHTNESS_HELPER.
  EXPECT_EQ(fakes.brightness_reader.terminations, 0);
  stop_brightness_helper();
  EXPECT_EQ(fakes.brightness_reader.terminations, 1);
  EXPECT_EQ(fakes.brightness_reader.closes, 1);
}

TEST_F(BrightnessTest, failed_start_is_logged_and_sends_nothing) {
  LogCapture log;
  fakes.brightness_reader.failure = "No such file or directory";
  brightness_watch_loop(env, app);
  EXPECT_TRUE(app->payloads_of("brightness").empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("brightness helper failed: No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace zarvel
