/*
 * Fixes which version texts parse accepts and refuses, which part lands in which field, and that
 * to_string gives accepted text back unchanged. The last test puts the program's own version
 * through the same round trip.
 */
#include <gtest/gtest.h>

#include "config/application_config.h"

namespace zarvel {
namespace {

TEST(SemanticVersion, round_trips_every_valid_form) {
  // The last text holds the largest uint64_t as its major number; the rejected list below has that
  // number plus one.
  for (const char* text : {"1.0.0", "0.0.0", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
                           "1.0.0-x-y-z.--", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
                           "1.0.0+21AF26D3----117B344092BD", "18446744073709551615.0.0"}) {
    Result<SemanticVersion> v = SemanticVersion::parse(text);
    ASSERT_TRUE(v.ok()) << text << ": " << v.error();
    EXPECT_EQ(v.value().to_string(), text);
  }
}

TEST(SemanticVersion, reads_the_parts) {
  SemanticVersion v = SemanticVersion::parse("2.13.4-rc.1+build.7").value();
  EXPECT_EQ(v.major, 2u);
  EXPECT_EQ(v.minor, 13u);
  EXPECT_EQ(v.patch, 4u);
  EXPECT_EQ(v.pre_release, "rc.1");
  EXPECT_EQ(v.build, "build.7");
}

TEST(SemanticVersion, rejects_malformed_text) {
  // "-1.0.0" fails because its first dash turns the rest into a pre-release, leaving no numbers in
  // front. Spaces are not trimmed, so they fail as well.
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.02.0", "a.b.c", "1.0.0-", "1.0.0+",
                           "1.0.0-01", "1.0.0-a..b", "1.0.0-a_b", " 1.0.0", "1.0.0 ", "-1.0.0",
                           "18446744073709551616.0.0", "v1.0.0"}) {
    EXPECT_FALSE(SemanticVersion::parse(text).ok()) << text;
  }
}

// The configuration takes the program's version as parsed: a version text
// that does not parse would stop the program at start.
TEST(SemanticVersion, the_program_version_is_a_valid_semantic_version) {
  auto parsed = SemanticVersion::parse(app_version_text());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().to_string(), app_version_text());
}

}  // namespace
}  // namespace zarvel
