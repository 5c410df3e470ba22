/*
 * Turns shell items into PNG data URLs. Each target passes through expansion, the address check,
 * opening, a bitmap request, size checks, alpha repair and encoding; a failed step gives that
 * target no icon and the rest go on. The new-thread variant wraps the same work, because the shell
 * has to be prepared per thread.
 */
#include "core/shell_icons.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/imaging.h"
#include "core/stored_png.h"
#include "platform/thread.h"

namespace zarvel {
namespace {

constexpr uint32_t kMaxBitmapSide = 1024;

std::optional<std::string> icon_of(ShellImageFactory& factory, const std::string& raw_target, int edge,
                                   const EnvLookup& env) {
  // Expanded first, so the prefix check sees the text the shell would be given, including an
  // address that came from a variable.
  const std::string target = expand_env_vars(raw_target, env);
  // Web addresses would make the shell go online; exactly these lower-case
  // prefixes are refused.
  if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) return std::nullopt;

  auto item = factory.open_item(target);
  if (!item.ok() || !item.value()) return std::nullopt;
  auto bitmap = item.value()->get_image(edge, ShellImageFlags::kIconOnly);
  // Second try for items without an icon of their own kind of answer; a bitmap that arrives but
  // fails the checks below is not retried.
  if (!bitmap.ok() || !bitmap.value()) bitmap = item.value()->get_image(edge, ShellImageFlags::kResizeToFit);
  if (!bitmap.ok() || !bitmap.value()) return std::nullopt;

  ShellBitmap& bmp = *bitmap.value();
  const uint32_t width = bmp.width();
  // The height may be negative, and only its magnitude counts. Widening before abs keeps the
  // lowest 32-bit value defined.
  const uint32_t rows = static_cast<uint32_t>(std::abs(static_cast<int64_t>(bmp.height())));
  if (width < 1 || width > kMaxBitmapSide || rows < 1 || rows > kMaxBitmapSide) return std::nullopt;
  auto pixels = bmp.read_bgra(rows);
  // The exact size matters: the loops below step by four bytes, and the PNG writer reads width *
  // rows * 4 of them.
  if (!pixels.ok() || pixels.value().size() != size_t{width} * rows * 4) return std::nullopt;

  std::vector<uint8_t>& px = pixels.value();
  fix_bitmap_alpha(px);
  // PNG stores red first, so blue and red change places.
  for (size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
  return data_url("image/png", write_stored_png(width, rows, px));
}

}  // namespace

void fix_bitmap_alpha(std::span<uint8_t> bgra) {
  bool all_transparent = true;
  bool premultiplied = true;
  for (size_t i = 0; i < bgra.size(); i += 4) {
    const uint8_t a = bgra[i + 3];
    if (a != 0) all_transparent = false;
    // One colour above its alpha proves straight alpha for the whole bitmap, since premultiplying
    // cannot produce it.
    if (bgra[i] > a || bgra[i + 1] > a || bgra[i + 2] > a) premultiplied = false;
  }
  if (all_transparent) {
    for (size_t i = 0; i < bgra.size(); i += 4) bgra[i + 3] = 255;
    return;
  }
  if (!premultiplied) return;
  for (size_t i = 0; i < bgra.size(); i += 4) {
    const uint32_t a = bgra[i + 3];
    // Alpha 0 would divide by zero, and 255 changes nothing.
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      bgra[i + c] = static_cast<uint8_t>(std::min<uint32_t>(255, (bgra[i + c] * 255u + a / 2) / a));
    }
  }
}

IconList extract_shell_icons(ShellImageFactory& factory, const std::vector<std::string>& targets, int32_t size,
                             const EnvLookup& env) {
  // The icons are tried even when preparing fails; only a successful begin is paired with an end.
  const bool prepared = factory.begin_thread();
  const int edge = std::clamp<int32_t>(size, 16, 256);
  IconList out;
  out.reserve(targets.size());
  for (const std::string& target : targets) out.push_back(icon_of(factory, target, edge, env));
  if (prepared) factory.end_thread();
  return out;
}

IconList extract_shell_icons_on_new_thread(ShellImageFactory& factory, const std::vector<std::string>& targets,
                                           int32_t size, const EnvLookup& env) {
  IconList result(targets.size());
  // A thread that cannot be made leaves every icon missing.
  (void)run_on_thread_with_stack(0, [&] {
    try {
      result = extract_shell_icons(factory, targets, size, env);
    } catch (const std::exception&) {
      result.assign(targets.size(), std::nullopt);
    }
  });
  return result;
}

}  // namespace zarvel
