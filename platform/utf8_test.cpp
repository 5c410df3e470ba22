/*
 * Runs one table of byte strings through the validity check and both conversions, which must agree
 * on each row, then checks separately that valid text keeps its buffer and that trimming stops at
 * other characters.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// A bad second byte starts a new sequence: after ED only 80 to 9F may follow, so ED A0 80 costs
// three replacements.
TEST(Utf8, validity_and_lossy_replacement_of_maximal_subparts) {
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"", true, ""},
      {"plain", true, "plain"},
      {"\xD0\xA1\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xD0\xA1\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF" "b", false, "a\uFFFD" "b"},
      {"\xC0\xAF", false, "\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", false, "\uFFFD"},                  // cut short: one replacement
      {"\xF0\x9F\x98" "x", false, "\uFFFD" "x"},
      {std::string("nul\0inside", 10), true, std::string("nul\0inside", 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
    EXPECT_EQ(into_valid_utf8(c.in), c.lossy) << c.in;
  }
}

TEST(Utf8, valid_text_given_up_keeps_its_buffer) {
  // A mebibyte is far beyond inline string storage, so the pointer stays the same only if each
  // hand-over moves the string.
  std::string body(1 << 20, 'a');
  const char* buffer = body.data();
  std::string text = into_valid_utf8(std::move(body));
  EXPECT_EQ(text.data(), buffer);
}

TEST(Utf8, trims_unicode_white_space_only) {
  EXPECT_EQ(trim_unicode_white_space(" \t\n\xC2\xA0" "a b\xE2\x80\x83\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");  // zero-width space is not White_Space
  EXPECT_EQ(trim_unicode_white_space("   "), "");
}

}  // namespace
}  // namespace zarvel
