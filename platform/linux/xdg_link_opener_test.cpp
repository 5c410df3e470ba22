#include "platform/linux/xdg_link_opener.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process.h"

namespace zarvel {
namespace {

// xdg-open's exit codes in the desktop shell's numbers and, where it says
// more, in words; an xdg-open still running when the wait ends has opened
// the link for now, and its end tells the same failure late.
TEST(OpenWithXdgOpen, a_failure_is_the_same_whether_xdg_open_ends_within_the_wait_or_after_it) {
  const std::string what = "https://example.org";
  struct Case {
    int exit_code;
    std::optional<LaunchFailure> want;
  };
  const Case cases[] = {
      {0, std::nullopt},
      {2, LaunchFailure{2, ""}},
      {3, LaunchFailure{31, "No app is installed that opens \"https://example.org\""}},
      {4, LaunchFailure{31, "xdg-open failed (exit code 4) to open \"https://example.org\""}},
      {143, LaunchFailure{31, "xdg-open failed (exit code 143) to open \"https://example.org\""}},
  };
  for (const Case& c : cases) {
    FakeProcessLauncher launcher;
    std::vector<LaunchFailure> told;
    const LateLaunchFailure late = [&told](const LaunchFailure& f) { told.push_back(f); };
    launcher.exit_code = c.exit_code;
    EXPECT_EQ(open_with_xdg_open(launcher, what, late), c.want) << c.exit_code;

    launcher.exit_code = std::nullopt;
    EXPECT_EQ(open_with_xdg_open(launcher, what, late), std::nullopt) << c.exit_code;
    ASSERT_EQ(launcher.let_go.size(), 1u) << c.exit_code;
    launcher.let_go[0](c.exit_code);
    EXPECT_EQ(told, c.want ? std::vector<LaunchFailure>{*c.want} : std::vector<LaunchFailure>{}) << c.exit_code;
  }

  FakeProcessLauncher unstartable;
  unstartable.fail_with = "No such file or directory";
  EXPECT_EQ(open_with_xdg_open(unstartable, what, nullptr),
            (LaunchFailure{31, "xdg-open could not be started: No such file or directory"}));
}

// A link says why it did not open in the words a file or a program gets for
// the same cause, never in a number: the same words whether xdg-open ends
// within the wait or after it.
TEST(XdgLinkOpener, hands_the_link_as_one_argument_and_says_why_it_did_not_open) {
  FakeProcessLauncher launcher;
  XdgLinkOpener opener(launcher);
  EXPECT_TRUE(opener.open("https://example.com/a;b&c$(x)", nullptr).ok());
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{"https://example.com/a;b&c$(x)"});

  const std::string url = "https://discord.gg/zarvel-notch";
  struct Case {
    int exit_code;
    std::string why;  // empty: opened
  };
  const Case cases[] = {
      {0, ""},
      {1, "xdg-open failed (exit code 1) to open \"https://discord.gg/zarvel-notch\""},
      {2, "No such file or directory"},
      {3, "No app is installed that opens \"https://discord.gg/zarvel-notch\""},
      {4, "xdg-open failed (exit code 4) to open \"https://discord.gg/zarvel-notch\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> told;
    const LinkOpener::LateFailure late = [&told](const std::string& error) { told.push_back(error); };
    launcher.exit_code = c.exit_code;
    Status now = opener.open(url, late);
    EXPECT_EQ(now.ok() ? "" : now.error(), c.why) << c.exit_code;

    launcher.exit_code = std::nullopt;
    EXPECT_TRUE(opener.open(url, late).ok()) << c.exit_code;
    launcher.let_go.back()(c.exit_code);
    EXPECT_EQ(told, c.why.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.why}) << c.exit_code;
  }

  launcher.fail_with = "No such file or directory";
  EXPECT_EQ(opener.open(url, nullptr).error(), "xdg-open could not be started: No such file or directory");
}

}  // namespace
}  // namespace zarvel
