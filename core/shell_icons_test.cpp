/*
 * Runs icon extraction against a fake shell that logs its calls, and decodes the resulting PNGs to
 * compare pixels. The call log shows what reached the shell and in which order, and the decoded
 * pixels show the alpha repair and the channel order. Decoding goes through libpng, so the
 * project's own PNG writer is checked by an independent reader.
 */
#include "core/shell_icons.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fake/fake_os.h"
#include "platform/fake/fake_shell_images.h"
#include "platform/linux/libpng_for_tests.h"
#include "platform/png_codec.h"

namespace zarvel {
namespace {

using Px = std::vector<uint8_t>;

// A negative h is kept in the bitmap, while the buffer is sized by its magnitude.
FakeBitmapData bitmap(uint32_t w, int32_t h, uint8_t fill = 200) {
  return {w, h, Px(size_t{w} * static_cast<uint32_t>(std::abs(h)) * 4, fill)};
}

// The RGBA pixels inside a data URL made by extract_shell_icons.
Px pixels_of(const std::optional<std::string>& url) {
  static const std::string kPrefix = "data:image/png;base64,";
  EXPECT_TRUE(url.has_value());
  if (!url) return {};
  EXPECT_EQ(url->rfind(kPrefix, 0), 0u);
  // Decode Base64 by hand (the test side only).
  std::string b64 = url->substr(kPrefix.size());
  auto value = [](char c) -> int {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return static_cast<int>(alphabet.find(c));
  };
  Px png;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : b64) {
    if (c == '=') break;
    // Each character adds six bits, and a byte is taken once eight are waiting. "iV" is 34 and 21,
    // giving 2197 in twelve bits; shifted right by four that is 137, the 0x89 a PNG starts with.
    // Older bits left in acc are cut off by the cast.
    acc = (acc << 6) | value(c);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      png.push_back(uint8_t(acc >> bits));
    }
  }
  auto img = libpng_for_tests().decode_rgba(png);
  EXPECT_TRUE(img.ok());
  return img.ok() ? img.value().pixels : Px{};
}

TEST(ExtractShellIcons, edge_is_clamped_and_every_target_answers_in_order) {
  FakeShellImageFactory f;
  // The first bitmap answers the icon-only request, the second the resize-to-fit one.
  f.targets["a"] = {bitmap(2, 2), std::nullopt};
  struct Case {
    int32_t size;
    int edge;
  } cases[] = {{0, 16}, {-5, 16}, {64, 64}, {1000, 256}, {256, 256}};
  for (const Case& c : cases) {
    // Cleared for each size, so that index 2 below is this run's first image request, after
    // "begin" and "open(a)".
    f.calls.clear();
    IconList icons = extract_shell_icons(f, {"a", "missing", "a"}, c.size, {});
    ASSERT_EQ(icons.size(), 3u);
    // "missing" in the middle shows that a failure keeps its place in the list and does not stop
    // the targets after it.
    EXPECT_TRUE(icons[0] && icons[2]);
    EXPECT_FALSE(icons[1]);
    EXPECT_EQ(f.calls[2], "image(" + std::to_string(c.edge) + ",icon)") << c.size;
  }
  EXPECT_EQ(f.calls.front(), "begin");
  EXPECT_EQ(f.calls.back(), "end");
}

TEST(ExtractShellIcons, web_addresses_never_reach_the_shell_and_env_is_expanded) {
  FakeShellImageFactory f;
  FakeOs os;
  os.environment["ZARVEL_T_DIR"] = "/opt/apps";
  // The upper-case address is known to the fake on purpose: the prefix check is case-sensitive, so
  // this one is opened like a path.
  f.targets["HTTPS://example.com"] = {bitmap(1, 1), std::nullopt};
  f.targets["/opt/apps/x.desktop"] = {bitmap(1, 1), std::nullopt};
  IconList icons =
      extract_shell_icons(f, {"https://example.com", "http://x", "HTTPS://example.com", "%ZARVEL_T_DIR%/x.desktop"}, 32,
                          environment_of(os));
  EXPECT_FALSE(icons[0]);
  EXPECT_FALSE(icons[1]);
  EXPECT_TRUE(icons[2]);
  EXPECT_TRUE(icons[3]);
  // The two lower-case addresses leave no "open" entry, and the variable is already expanded when
  // the shell sees the path.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"begin", "open(HTTPS://example.com)", "image(32,icon)",
                                               "open(/opt/apps/x.desktop)", "image(32,icon)", "end"}));
}

TEST(ExtractShellIcons, falls_back_to_resize_to_fit_once_and_checks_the_bitmap) {
  FakeShellImageFactory f;
  f.begin_succeeds = false;  // still tried; no end_thread then
  f.targets["fallback"] = {std::nullopt, bitmap(3, -3)};
  f.targets["neither"] = {std::nullopt, std::nullopt};
  // 1024 is the largest side accepted, so this one passes and the two with 1025 do not.
  f.targets["1024"] = {bitmap(1024, 1), std::nullopt};
  f.targets["1025 wide"] = {bitmap(1025, 1), std::nullopt};
  f.targets["1025 high"] = {bitmap(1, -1025), std::nullopt};
  f.targets["zero"] = {FakeBitmapData{0, 1, {}}, std::nullopt};
  // Claims 2 by 2 pixels, which needs 16 bytes, but holds none.
  f.targets["unreadable"] = {FakeBitmapData{2, 2, {}}, std::nullopt};
  IconList icons = extract_shell_icons(
      f, {"fallback", "neither", "1024", "1025 wide", "1025 high", "zero", "unreadable"}, 48, {});
  std::vector<bool> present;
  for (auto& i : icons) present.push_back(i.has_value());
  EXPECT_EQ(present, (std::vector<bool>{true, false, true, false, false, false, false}));
  // Only "fallback" and "neither" lack an icon bitmap. The others got one, and its later refusal
  // brings no second request.
  EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "image(48,fit)"), 2);
  EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "end"), 0);
}

// Inputs are BGRA and results RGBA. At alpha 4 the colours 1, 2, 3 become 64, 128, 191 and are
// then swapped to 191, 128, 64. In the straight case 200 exceeds its alpha of 100, so even the
// first pixel keeps its 64 instead of becoming 128.
TEST(ExtractShellIcons, alpha_is_fixed_and_channels_swapped) {
  struct Case {
    const char* name;
    Px bgra;
    Px rgba;
  } cases[] = {
      {"no alpha at all: opaque", {10, 20, 30, 0, 40, 50, 60, 0}, {30, 20, 10, 255, 60, 50, 40, 255}},
      {"premultiplied", {64, 64, 64, 128, 0, 0, 0, 0}, {128, 128, 128, 128, 0, 0, 0, 0}},
      {"premultiplied, full alpha unchanged", {64, 32, 16, 255, 1, 2, 3, 4}, {16, 32, 64, 255, 191, 128, 64, 4}},
      {"straight: one colour above its alpha", {64, 64, 64, 128, 200, 0, 0, 100},
       {64, 64, 64, 128, 0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    FakeShellImageFactory f;
    // Two pixels in one bitmap, because the kind of alpha is decided over the whole bitmap and not
    // pixel by pixel.
    f.targets["t"] = {FakeBitmapData{2, 1, c.bgra}, std::nullopt};
    IconList icons = extract_shell_icons(f, {"t"}, 16, {});
    EXPECT_EQ(pixels_of(icons[0]), c.rgba) << c.name;
  }
}

// The list still has one entry per target after crossing the thread.
TEST(ExtractShellIcons, on_new_thread_with_a_factory_that_knows_no_item_gives_nothing) {
  FakeShellImageFactory f;
  IconList icons = extract_shell_icons_on_new_thread(f, {"/", "x"}, 32, {});
  EXPECT_EQ(icons, (IconList{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace zarvel
