/*
 * Takes the first setting present, Gdk's before Xft's; zero or less gives the default, and large
 * values are capped.
 */
#include "platform/linux/announced_font_dpi.h"

#include <algorithm>

#include "platform/linux/xsettings.h"

namespace zarvel {

std::optional<int32_t> announced_font_dpi(std::span<const uint8_t> property) {
  for (const char* name : {"Gdk/UnscaledDPI", "Xft/DPI"}) {
    const Result<std::optional<int32_t>> dpi = xsettings_integer(property, name);
    // A failed read ends the search, while an absent name moves on.
    if (!dpi.ok()) return std::nullopt;
    if (!dpi.value()) continue;
    if (*dpi.value() <= 0) return kDefaultFontDpi;
    return std::min(*dpi.value(), kLargestFontDpi);
  }
  return std::nullopt;
}

}  // namespace zarvel
