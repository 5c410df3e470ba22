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

TEST(XdgLinkOpener, hands_the_link_as_one_argument_and_answers_the_openers_result) {
  FakeProcessLauncher launcher;
  XdgLinkOpener opener(launcher);
  EXPECT_EQ(opener.open("https://example.com/a;b&c$(x)", nullptr), std::nullopt);
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{"https://example.com/a;b&c$(x)"});

  struct Case {
    std::optional<int> exit_code;  // nothing: still running at the time-out
    std::optional<int> answer;
  };
  const Case cases[] = {{0, std::nullopt}, {std::nullopt, std::nullopt}, {1, 31}, {2, 2}, {3, 31}, {4, 31}};
  for (const Case& c : cases) {
    launcher.exit_code = c.exit_code;
    EXPECT_EQ(opener.open("https://example.com", nullptr), c.answer) << c.exit_code.value_or(-1);
  }

  // Its late failure, as its number.
  launcher.exit_code = std::nullopt;
  std::optional<int> told;
  EXPECT_EQ(opener.open("https://example.com", [&told](int n) { told = n; }), std::nullopt);
  launcher.let_go.back()(4);
  EXPECT_EQ(told, 31);

  launcher.fail_with = "No such file or directory";
  EXPECT_EQ(opener.open("https://example.com", nullptr), 31);
}

}  // namespace
}  // namespace zarvel
