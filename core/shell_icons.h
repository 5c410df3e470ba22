// Icons of files, folders, shortcuts and apps as PNG data URLs, for the app
// list and the notification logos.
//
// `extract_shell_icons` prepares the calling thread for the shell (on Windows
// a single-threaded apartment), so it runs on a thread of its own per call:
// `extract_shell_icons_on_new_thread` does that and is safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/imaging.h"
#include "platform/shell_images.h"

namespace zarvel {

using IconList = std::vector<std::optional<std::string>>;

// One entry per target, in order: "data:image/png;base64,..." or nothing on
// any failure. `size` is clamped to 16..256; %NAME% in a target is expanded
// from `env`.
IconList extract_shell_icons(ShellImageFactory& factory, const std::vector<std::string>& targets, int32_t size,
                             const EnvLookup& env);

// The same on a new thread with the installed factory; every entry is
// nothing when that thread fails.
IconList extract_shell_icons_on_new_thread(ShellImageFactory& factory, const std::vector<std::string>& targets,
                                           int32_t size, const EnvLookup& env);

// Straight alpha from a 32-bit BGRA bitmap, in place: no alpha at all (every
// A 0) becomes opaque; premultiplied colours (every B, G, R <= A) are divided
// back; anything else is left as it is.
void fix_bitmap_alpha(std::span<uint8_t> bgra);

}  // namespace zarvel
