/*
 * Checks the extension lookup with known extensions in mixed case and with near misses that must
 * find nothing.
 */
#include "platform/mime_types.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(MimeTypes, extension_case_is_ignored_and_unknown_ones_have_none) {
  // "pn" and "pngx" fall one letter either side of "png"; ".png" shows that the dot is not
  // stripped.
  struct Case {
    std::string_view ext;
    std::optional<std::string_view> type;
  } cases[] = {
      {"png", "image/png"},
      {"PNG", "image/png"},
      {"JpG", "image/jpeg"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"SVG", "image/svg+xml"},
      {"", std::nullopt},
      {"pn", std::nullopt},
      {"pngx", std::nullopt},
      {".png", std::nullopt},
      {"p\xC5\x84g", std::nullopt},  // "ń": only ASCII letters fold
      {"exe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(mime_type_for_extension(c.ext), c.type) << c.ext;
}

}  // namespace
}  // namespace zarvel
