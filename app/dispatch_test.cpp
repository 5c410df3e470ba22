/*
 * Checks that commands are found by their exact name and that bad arguments are refused before
 * they have an effect. Most tests send a command name with raw JSON arguments through the fixture,
 * then look at the reply and at what reached the fake services, channels or globals. Commands that
 * run as pool tasks go through await_call, the inline ones through call. The wider number ranges
 * are tested on arg_whole directly.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include "app/test_services.h"
#include "config/application_config.h"
#include "core/command_args.h"
#include "desk/clipboard.h"
#include "platform/json.h"

namespace zarvel {
namespace {

class DispatchTest : public HostTest {};

TEST_F(DispatchTest, a_name_that_is_not_exactly_a_command_is_left_for_the_framework_to_refuse) {
  // Unhandled and unanswered: the framework answers "command <name> not
  // found" (tests/e2e/test_bridge.py sees it from the page).
  for (const char* name : {"App_Ready", "APP_READY", "app_read", "app_readyy", "mic_mut", "update_install_", " open_url",
                           "", "7_bytes", "eighteen_bytes_xyz"}) {
    // The names differ from real commands by case, a letter too few or too many, or a leading
    // space, so a lookup that trims, folds case or matches prefixes would fail here.
    auto c = make_fake_invoke(name, Json::object(), app);
    EXPECT_FALSE(dispatch_command(env, c.invoke)) << name;
    EXPECT_FALSE(c.resolver->answered()) << name;
  }
}

TEST_F(DispatchTest, app_version_answers_the_version_the_program_runs_as) {
  EXPECT_EQ(call("app_version").resolver->value(), Json(app_version_text()));
}

TEST_F(DispatchTest, clip_images_off_empties_the_history_and_stops_keeping_images) {
  {
    // The block releases the lock before the calls below; kept takes the same mutex, which one
    // thread must not lock twice.
    std::lock_guard<std::mutex> lock(CLIP_IMAGES.mu);
    CLIP_IMAGES.images = {ClipImage{{}, 1, 3}, ClipImage{{}, 2, 7}};
  }
  auto kept = [] {
    std::lock_guard<std::mutex> lock(CLIP_IMAGES.mu);
    return CLIP_IMAGES.images.size();
  };
  EXPECT_EQ(call("clip_images", R"({"on":true})").resolver->value(), Json(nullptr));
  EXPECT_TRUE(CLIP_IMAGES_ON);
  EXPECT_EQ(kept(), 2u);
  // The text "no" is not read as false: the argument is refused before the follow-up runs, so both
  // images stay.
  EXPECT_EQ(call("clip_images", R"({"on":"no"})").resolver->error_text(),
            "invalid args `on` for command `clip_images`: expected a boolean");
  EXPECT_EQ(kept(), 2u);
  call("clip_images", R"({"on":false})");
  EXPECT_FALSE(CLIP_IMAGES_ON);
  EXPECT_EQ(kept(), 0u);
  // The flag is a global that outlives this test, so it is turned on again.
  CLIP_IMAGES_ON = true;
}

TEST_F(DispatchTest, whole_numbers_accept_only_integers_in_range) {
  struct Case {
    const char* raw;
    bool accepted;
  };
  // The raw text decides, not the numeric value: 3.0 and 1e2 are refused although both are whole.
  // 255 and 256 sit on either side of the upper limit, and the last two are the extremes of
  // unsigned and signed 64-bit integers.
  for (const Case& c : {Case{"0", true}, Case{"255", true}, Case{"150", true}, Case{"3.0", false},
                        Case{"50.5", false}, Case{"1e2", false}, Case{"-1", false}, Case{"256", false},
                        Case{"\"7\"", false}, Case{"null", false}, Case{"true", false},
                        Case{"18446744073709551615", false}, Case{"-9223372036854775808", false}}) {
    // Emptied for each case, so the count below belongs to this value alone.
    brightness.values.clear();
    auto r = await_call("brightness_set", std::string(R"({"value":)") + c.raw + "}");
    if (c.accepted) {
      EXPECT_EQ(r.resolver->value(), Json(nullptr)) << c.raw;
      EXPECT_EQ(brightness.values.size(), 1u) << c.raw;
    } else {
      EXPECT_EQ(r.resolver->error_text(),
                "invalid args `value` for command `brightness_set`: expected a whole number from 0 to 255")
          << c.raw;
      EXPECT_TRUE(brightness.values.empty()) << "the body must not run for " << c.raw;
    }
  }
}

TEST_F(DispatchTest, brightness_is_clamped_to_100) {
  await_call("brightness_set", R"({"value":150})");
  await_call("brightness_set", R"({"value":0})");
  await_call("brightness_set", R"({"value":100})");
  // Waiting for each call before the next makes the order certain. 150 arrives as 100, while both
  // ends of the range arrive unchanged.
  EXPECT_EQ(brightness.values, (std::vector<uint8_t>{100, 0, 100}));
}

TEST_F(DispatchTest, a_brightness_the_system_did_not_take_is_rejected_with_the_reason) {
  brightness.fail_with = "couldn't set the brightness: no backlight device";
  EXPECT_EQ(await_call("brightness_set", R"({"value":40})").resolver->error_text(),
            "couldn't set the brightness: no backlight device");
}

TEST_F(DispatchTest, whole_number_ranges_of_the_wider_kinds) {
  // The command name "x" is never dispatched; the invoke only carries the number to arg_whole.
  auto make = [](const std::string& raw) { return make_fake_invoke("x", Json::parse(R"({"n":)" + raw + "}")).invoke; };
  EXPECT_TRUE(arg_whole(make("4294967295"), "n", 0, kU32Max).ok());
  EXPECT_FALSE(arg_whole(make("4294967296"), "n", 0, kU32Max).ok());
  EXPECT_EQ(arg_whole(make("-2147483648"), "n", kI32Min, kI32Max).value(), kI32Min);
  EXPECT_FALSE(arg_whole(make("2147483648"), "n", kI32Min, kI32Max).ok());
  EXPECT_FALSE(arg_whole(make("64.0"), "n", kI32Min, kI32Max).ok());
}

TEST_F(DispatchTest, missing_and_null_optionals_mean_not_given) {
  auto [tx, rx] = make_channel<MediaCommand>();
  MEDIA_COMMAND_TX.store_if_empty(std::move(tx));
  call("media_cmd", R"({"action":"seek"})");
  call("media_cmd", R"({"action":"seek","value":null})");
  call("media_cmd", R"({"action":"seek","value":1500.5})");
  // A missing value and an explicit null both become 0, and the fraction of 1500.5 is kept.
  EXPECT_EQ(rx.try_recv(), (MediaCommand{MediaAction::kSeek, 0}));
  EXPECT_EQ(rx.try_recv(), (MediaCommand{MediaAction::kSeek, 0}));
  EXPECT_EQ(rx.try_recv(), (MediaCommand{MediaAction::kSeek, 1500.5}));
}

TEST_F(DispatchTest, first_bad_key_is_named_and_nothing_is_sent) {
  auto [tx, rx] = make_channel<MediaCommand>();
  MEDIA_COMMAND_TX.store_if_empty(std::move(tx));
  // Both arguments are wrong here; action is read first, so it is the one named.
  EXPECT_EQ(call("media_cmd", R"({"action":5,"value":"x"})").resolver->error_text(),
            "invalid args `action` for command `media_cmd`: expected a string");
  // The value is checked even for "next", which has no use for it.
  EXPECT_EQ(call("media_cmd", R"({"action":"next","value":"10"})").resolver->error_text(),
            "invalid args `value` for command `media_cmd`: expected a number");
  EXPECT_EQ(call("media_cmd", R"({})").resolver->error_text(),
            "invalid args `action` for command `media_cmd`: missing required key");
  EXPECT_FALSE(rx.try_recv().has_value());
}

}  // namespace
}  // namespace zarvel
