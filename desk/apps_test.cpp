/*
 * Covers the app list as plain functions and launching through the host's commands, as the page
 * would call them. HostTest's fakes record what the desktop was asked and keep the late-failure
 * callbacks, so a test can fire one after the command has answered. Replies are checked through
 * each call's resolver, and late failures through the events the fake app has emitted. The shared
 * wording of both kinds of failure is compared literally.
 */
#include "desk/apps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/test_services.h"
#include "platform/fake/fake_desk.h"
#include "platform/fake/fake_shell_images.h"

namespace zarvel {
namespace {

std::vector<std::string> names(const std::vector<AppEntry>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.name);
  return out;
}

TEST(ListStartApps, filters_sorts_and_keeps_the_first_of_each_name) {
  FakeAppCatalog catalog;
  // Each entry aims at one rule: "Help Desk" and "Read me first" come close to the clutter
  // patterns but must stay, the two zooms differ only in ASCII case, and the blank name and blank
  // id must vanish after trimming.
  catalog.listed = {
      {"zoom", "zoom-first"},     {"Uninstall Foo", "u"},  {"Readme", "r"},       {"Foo Help", "h"},
      {"Help Desk", "helpdesk"},  {"Read me first", "rm"}, {"Zoom", "zoom-second"}, {"\xC3\x89" "cran", "E"},
      {"\xC3\xA9" "cran", "e"},   {"  Files  ", " nautilus "}, {"   ", "blank"},   {"No id", "  "},
      {"alpha", "a"},
  };
  std::vector<AppEntry> apps = list_start_apps(catalog);
  // The accented names come after "zoom" because their first letter lies beyond ASCII. They differ
  // only in the case of that letter, which the duplicate test does not fold, so both remain.
  EXPECT_EQ(names(apps), (std::vector<std::string>{"alpha", "Files", "Help Desk", "Read me first", "zoom",
                                                   "\xC3\x89" "cran", "\xC3\xA9" "cran"}));
  EXPECT_EQ(apps[1], (AppEntry{"Files", "shell:AppsFolder\\nautilus"}));
  EXPECT_EQ(apps[4].target, "shell:AppsFolder\\zoom-first");
}

class LaunchAppTest : public HostTest {};

TEST_F(LaunchAppTest, expands_trims_and_reports_the_desktops_failure) {
  fakes.os.environment["ZARVEL_TEST_ROOT"] = "/opt/tools";
  // The lone percent sign at the end of the arguments names no variable and must pass through
  // unchanged.
  EXPECT_TRUE(await_call("launch_app", R"({"target":"  %ZARVEL_TEST_ROOT%/run  ","args":"--x %ZARVEL_TEST_ROOT% 100%"})")
                  .resolver->value()
                  .is_null());
  EXPECT_TRUE(await_call("launch_app", R"({"target":"shell:AppsFolder\\firefox","args":""})").resolver->value().is_null());
  // Null arguments must reach the catalog as an empty string, just like the empty ones before.
  await_call("launch_app", R"({"target":"x","args":null})");
  ASSERT_EQ(apps.launches.size(), 3u);
  EXPECT_EQ(apps.launches[0].target, "/opt/tools/run");
  EXPECT_EQ(apps.launches[0].args, "--x /opt/tools 100%");
  EXPECT_EQ(apps.launches[1].args, "");
  EXPECT_EQ(apps.launches[2].args, "");

  EXPECT_EQ(await_call("launch_app", R"({"target":"  "})").resolver->error_text(), "empty shortcut");
  // With no text the message is built from the code. The undefined variable stays as written, so
  // it shows up in the message too.
  apps.launch_failure = LaunchFailure{2, ""};
  EXPECT_EQ(await_call("launch_app", R"({"target":"%NOPE%\\x.exe"})").resolver->error_text(),
            "couldn't open \"%NOPE%\\x.exe\" (error 2)");
  // The desktop's own words stand in place of the number.
  apps.launch_failure = LaunchFailure{2, "No calculator app is installed"};
  EXPECT_EQ(await_call("launch_app", R"({"target":"zarvel:calculator"})").resolver->error_text(),
            "No calculator app is installed");
  // A missing argument is reported by name.
  EXPECT_NE(await_call("launch_app", R"({"args":"a"})").resolver->error_text().find("`target`"), std::string::npos);
}

// An opener still at work when the command answers counted as a success; its
// later failure reaches the page as "open-failed", naming what the page asked
// to open as the page wrote it, in the words an answer would have had.
TEST_F(LaunchAppTest, an_opening_that_fails_after_the_answer_is_told_to_the_page) {
  struct Case {
    const char* command;
    const char* args;
    // A std::function rather than a plain pointer, because the lambdas capture `this` to reach the
    // fakes.
    std::function<void()> fail_late;
    // These raw strings need the j delimiter: a payload ending in (error 2)"} contains the very
    // pair of characters that would close a plain one.
    const char* payload;
  };
  // Links and paths hand over finished text, while launch_app gets a LaunchFailure that still has
  // to be worded. In the padded %NOPE% case the payload's target keeps its blanks, but the error
  // quotes the trimmed target that was launched.
  const Case cases[] = {
      {"open_url", R"({"url":" https://discord.gg/zarvel-notch "})",
       [this] { links.late.back()("No app is installed that opens \"https://discord.gg/zarvel-notch\""); },
       R"j({"target":" https://discord.gg/zarvel-notch ","error":"No app is installed that opens \"https://discord.gg/zarvel-notch\""})j"},
      {"launch_app", R"({"target":"https://example.org"})",
       [this] { apps.late.back()(LaunchFailure{31, "xdg-open failed (exit code 4) to open \"https://example.org\""}); },
       R"j({"target":"https://example.org","error":"xdg-open failed (exit code 4) to open \"https://example.org\""})j"},
      {"launch_app", R"({"target":" %NOPE%\\x "})", [this] { apps.late.back()(LaunchFailure{2, ""}); },
       R"j({"target":" %NOPE%\\x ","error":"couldn't open \"%NOPE%\\x\" (error 2)"})j"},
      {"open_path", R"({"path":"/x/a.xyz"})", [this] { file_shell.late.back()("No app is installed that opens \"/x/a.xyz\""); },
       R"j({"target":"/x/a.xyz","error":"No app is installed that opens \"/x/a.xyz\""})j"},
      {"reveal_path", R"({"path":"/x/a.xyz"})", [this] { file_shell.late.back()("No such file or directory"); },
       R"j({"target":"/x/a.xyz","error":"No such file or directory"})j"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(await_call(c.command, c.args).resolver->value().is_null()) << c.command;
    // Nothing may be emitted before the late failure, or the page would hear of one that has not
    // happened.
    EXPECT_TRUE(app->payloads_of("open-failed").empty()) << c.command;
    // Takes the newest stored callback, the one the command above has just registered.
    c.fail_late();
    EXPECT_EQ(app->payloads_of("open-failed"), std::vector<std::string>{c.payload}) << c.command;
    // Emptied so that the next case's check for no event starts afresh.
    app->emitted.clear();
  }
}

TEST_F(LaunchAppTest, launch_target_found_answers_the_catalogs_look_up) {
  // Only this target is known to the fake, so any other name must answer false rather than an
  // error.
  apps.found_targets = {"gimp"};
  EXPECT_EQ(call("launch_target_found", R"({"target":"gimp"})").resolver->value(), Json(true));
  EXPECT_EQ(call("launch_target_found", R"({"target":"nope"})").resolver->value(), Json(false));
  EXPECT_NE(call("launch_target_found", "{}").resolver->error_text().find("`target`"), std::string::npos);
}

TEST(AppsJson, entries_keep_their_field_order) {
  EXPECT_EQ(app_entries_json({{"Files", "shell:AppsFolder\\files"}}).dump(),
            R"([{"name":"Files","target":"shell:AppsFolder\\files"}])");
  // No targets and no size: the result is an empty list, not a failure.
  FakeShellImageFactory factory;
  EXPECT_EQ(load_app_icons(factory, {}, {}, std::nullopt), IconList{});
}

}  // namespace
}  // namespace zarvel
