/*
 * Checks the pure merging of settings on small lists, then swaps this process's real environment
 * and reads it back through the C library.
 */
#include "platform/linux/environment_update.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zarvel {
namespace {

// Settings that leave out the third field have overwrite false, so in the last row the second A
// doesn't replace the first.
TEST(EnvironmentWith, sets_as_setenv_would_keeping_the_order) {
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::vector<EnvironmentSetting> settings;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"new variables go last, in turn", {"HOME=/h"}, {{"A", "1"}, {"B", "2", true}}, {"HOME=/h", "A=1", "B=2"}},
      {"a value given stands without overwrite", {"A=mine", "HOME=/h"}, {{"A", "1"}}, {"A=mine", "HOME=/h"}},
      {"overwritten where it stands", {"A=mine", "HOME=/h"}, {{"A", "1", true}}, {"A=1", "HOME=/h"}},
      // A name is the text before the first '=' only: AB is not A.
      {"no prefix taken for a name", {"AB=x", "A=y=z"}, {{"A", "1", true}}, {"AB=x", "A=1"}},
      {"an empty value is a value", {"A="}, {{"A", "1"}}, {"A="}},
      {"a later setting sees an earlier one", {}, {{"A", "1"}, {"A", "2"}}, {"A=1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(environment_with(c.given, c.settings), c.want) << c.what;
}

TEST(ReplaceEnvironment, getenv_reads_the_new_one_and_setenv_still_works_after_it) {
  std::vector<std::string> now = current_environment();
  // The swap starts from a copy of the current entries, so the other variables stay for the rest
  // of the run.
  replace_environment(environment_with(now, {{"ZARVEL_ENV_TEST", "swapped", true}}));
  ASSERT_NE(std::getenv("ZARVEL_ENV_TEST"), nullptr);
  EXPECT_STREQ(std::getenv("ZARVEL_ENV_TEST"), "swapped");
  // Adding a variable makes setenv() work on an array it did not allocate; both values must be
  // readable afterwards.
  ASSERT_EQ(setenv("ZARVEL_ENV_TEST_LATER", "set", 1), 0);
  EXPECT_STREQ(std::getenv("ZARVEL_ENV_TEST_LATER"), "set");
  EXPECT_STREQ(std::getenv("ZARVEL_ENV_TEST"), "swapped");
  // The process is shared with other tests, so the variables are removed again.
  unsetenv("ZARVEL_ENV_TEST");
  unsetenv("ZARVEL_ENV_TEST_LATER");
}

}  // namespace
}  // namespace zarvel
