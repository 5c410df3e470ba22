#include "platform/linux/xdg_link_opener.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process.h"

namespace zarvel {
namespace {

TEST(XdgLinkOpener, hands_the_link_as_one_argument_and_answers_the_openers_result) {
  FakeProcessLauncher launcher;
  XdgLinkOpener opener(launcher);
  EXPECT_EQ(opener.open("https://example.com/a;b&c$(x)"), std::nullopt);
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
    EXPECT_EQ(opener.open("https://example.com"), c.answer) << c.exit_code.value_or(-1);
  }

  launcher.fail_with = "No such file or directory";
  EXPECT_EQ(opener.open("https://example.com"), 31);
}

}  // namespace
}  // namespace zarvel
