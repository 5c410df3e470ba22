/*
 * Checks the trimming on literal CSS first and then through the asset source that serves the
 * application's own stylesheets. The first test feeds a table of inputs to `trim_font_stacks`,
 * with a set of names standing for the machine's fonts. The second wraps the real asset responder
 * and compares what the wrapped and the plain source return for the same paths.
 */
#include "host/font_stacks.h"

#include <gtest/gtest.h>

#include <set>

#include "config/asset_response.h"
#include "platform/fake/fake_font_families.h"

namespace zarvel {
namespace {

// A family counts as drawable only when the set holds its exact spelling, so the cases also fix
// the form in which names reach `can_draw`: without quotes and with single spaces.
std::string trim_with(const std::string& css, std::set<std::string> installed) {
  return trim_font_stacks(css, [&](const std::string& family) { return installed.count(family) > 0; });
}

TEST(FontStacks, families_the_machine_cannot_draw_leave_the_stacks_and_nothing_else_changes) {
  struct Case {
    const char* why;
    const char* css;
    std::set<std::string> installed;
    const char* expected;
  };
  // Expected texts repeat the input's spacing outside the trimmed values, because the comparison
  // covers the whole stylesheet. In the first case nothing is installed, so `--font` keeps just
  // its three keywords out of six entries.
  const Case cases[] = {
      {"missing families go, keywords stay whatever the machine has",
       ":root {\n  --accent: var(--blue);\n  --font: \"SF Pro Display\", -apple-system, \"Segoe UI\", Inter, system-ui, "
       "sans-serif;\n  --font-text: 'SF Pro Text', Inter, sans-serif;\n}",
       {},
       ":root {\n  --accent: var(--blue);\n  --font: -apple-system, system-ui, sans-serif;\n  --font-text: sans-serif;\n}"},
      {"a family the machine has keeps its place and its quotes",
       ":root{--font:\"SF Pro\", 'DejaVu Sans', Inter, sans-serif}", {"DejaVu Sans"},
       ":root{--font:'DejaVu Sans', sans-serif}"},
      {"an unquoted family of several words is one family", ":root { --font: Segoe   UI, Liberation Sans, serif; }",
       {"Liberation Sans"}, ":root { --font: Liberation Sans, serif; }"},
      {"a declaration after a comment is still one",
       ":root {\n  /* the stacks */\n  --font: Inter, sans-serif;\n}", {}, ":root {\n  /* the stacks */\n  --font: sans-serif;\n}"},
      {"a stack whose every family would go stays whole", ":root { --font: Inter, \"Segoe UI\"; }", {},
       ":root { --font: Inter, \"Segoe UI\"; }"},
      {"a stack it cannot read whole stays whole", ":root { --font: Inter, var(--fallback), sans-serif; }", {},
       ":root { --font: Inter, var(--fallback), sans-serif; }"},
      {"escapes stay whole", ":root { --font: \"Seg\\6f e\", sans-serif; }", {},
       ":root { --font: \"Seg\\6f e\", sans-serif; }"},
      {"other properties and uses of the stacks are not stacks",
       ".a { font-family: Inter, sans-serif; --font-size: Inter, serif; --fonts: Inter, serif; "
       "font: var(--font); }",
       {}, ".a { font-family: Inter, sans-serif; --font-size: Inter, serif; --fonts: Inter, serif; font: var(--font); }"},
      {"every family drawable: the text is unchanged", ":root { --font: \"A B\", C, sans-serif; }", {"A B", "C"},
       ":root { --font: \"A B\", C, sans-serif; }"},
      {"an unfinished declaration is left alone", ":root { --font: Inter, sans-serif", {},
       ":root { --font: Inter, sans-serif"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_with(c.css, c.installed), c.expected) << c.why;
}

TEST(FontStacks, the_served_base_stylesheet_names_only_what_the_machine_draws) {
  ApplicationConfig config = build_application_config();
  auto serve = [&](std::string_view path) {
    return respond_to_asset_request(config.assets, path, config.content_security_policy);
  };
  FakeFontFamilies fonts;
  // Inter is the one installed family, so it must stay in its place between the keywords while the
  // other named families go.
  fonts.installed = {"Inter"};
  AssetSource served = serve_with_machine_font_stacks(config.assets, fonts, serve);

  AssetResponse base = served("/css/base.css");
  ASSERT_EQ(base.status, 200);
  EXPECT_NE(base.body.find("--font: -apple-system, Inter, system-ui, sans-serif;"), std::string::npos) << base.body;
  EXPECT_EQ(base.body.find("Segoe"), std::string::npos);
  // Only the body is replaced; the headers must be those of the plain source.
  EXPECT_EQ(base.headers, serve("/css/base.css").headers);
  // Everything else goes out byte for byte.
  for (const char* path : {"/index.html", "/js/main.js", "/css/panels.css", "/missing.css"}) {
    // The list mixes pages, a script, another stylesheet and a path that does not exist, so it
    // covers both the untouched 200 answers and the early return for other statuses.
    AssetResponse original = serve(path);
    AssetResponse r = served(path);
    EXPECT_EQ(r.status, original.status) << path;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole files.
    EXPECT_TRUE(r.body == original.body) << path;
  }
}

}  // namespace
}  // namespace zarvel
