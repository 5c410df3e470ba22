#include "platform/text_case.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace zarvel {
namespace {

// "@" and "[" border A-Z, "`" and "{" border a-z; "Ä" (C3 84) and "ä" (C3 A4)
// differ by 0x20 in their last byte, as an ASCII pair would.
TEST(AsciiCase, folds_only_the_ascii_letters) {
  EXPECT_EQ(ascii_lower("Zarvel @[`{ \xC3\x84\xCE\xA3"), "zarvel @[`{ \xC3\x84\xCE\xA3");

  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"HTTP", "http", true},  {"Identity", "iDENTITY", true}, {"@", "`", false},
      {"[", "{", false},       {"\xC3\x84", "\xC3\xA4", false}, {"a", "ab", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(AsciiCase, suffix_match_ignores_case_and_needs_the_whole_suffix) {
  EXPECT_TRUE(ends_with_ignoring_ascii_case("Zoom.EXE", ".exe"));
  EXPECT_TRUE(ends_with_ignoring_ascii_case(".exe", ".exe"));
  EXPECT_FALSE(ends_with_ignoring_ascii_case("exe", ".exe"));
  EXPECT_FALSE(ends_with_ignoring_ascii_case("zoom.ex\xC3\xA9", ".exe"));
}

TEST(PathSeparators, both_slashes_split_a_path) {
  struct Case {
    std::string_view path, last;
  } cases[] = {
      {"C:\\Program Files\\Zoom\\bin\\Zoom.exe", "Zoom.exe"},
      {"/usr/lib/slack/slack", "slack"},
      {"C:/mixed\\dirs/teams.exe", "teams.exe"},
      {"plain", "plain"},
      {"folder/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(after_last_path_separator(c.path), c.last) << c.path;
  EXPECT_FALSE(is_path_separator(':'));
}

// The machine's language must not change how names match: with a Turkish
// default, "I" would lower-case to a dotless "ı" and "ISATAP" miss "isatap".
TEST(UnicodeCase, lower_case_ignores_the_default_locale) {
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string lower = unicode_lower("ISATAP Interface");
  icu::Locale::setDefault(before, status);
  EXPECT_EQ(lower, "isatap interface");
}

}  // namespace
}  // namespace zarvel
