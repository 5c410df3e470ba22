#include "platform/linux/xdg_link_opener.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process.h"

namespace zarvel {
namespace {

TEST(XdgLinkOpener, hands_the_link_as_one_argument_and_reports_a_missing_handler) {
  FakeProcessLauncher launcher;
  XdgLinkOpener opener(launcher);
  EXPECT_EQ(opener.open("https://example.com/a;b&c$(x)"), std::nullopt);
  ASSERT_EQ(launcher.spawned.size(), 1u);
  EXPECT_EQ(launcher.spawned[0].program, "xdg-open");
  EXPECT_EQ(launcher.spawned[0].args, std::vector<std::string>{"https://example.com/a;b&c$(x)"});

  launcher.fail_with = "No such file or directory";
  EXPECT_EQ(opener.open("https://example.com"), 31);
}

}  // namespace
}  // namespace zarvel
