#include <gtest/gtest.h>

#include "platform/linux/linux_platform.h"

namespace zarvel {
namespace {

// Against this machine's own font configuration. DejaVu comes with
// fontconfig on Debian, and so do the metric aliases that name Arial
// (Liberation Sans, Arimo) without any Arial being installed.
TEST(FontconfigFamilies, answers_for_installed_aliased_and_unknown_families) {
  std::unique_ptr<FontFamilies> fonts = make_fontconfig_families();
  struct Case {
    const char* family;
    bool drawn;
  };
  const Case cases[] = {
      {"DejaVu Sans", true},
      {"dejavu sans", true},
      {"Arial", true},
      {"Zarvel Family That Nobody Installs", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts->can_draw(c.family), c.drawn) << c.family;
}

}  // namespace
}  // namespace zarvel
