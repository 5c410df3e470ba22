// The font resolution a desktop announces for programs that scale their
// windows themselves. GDK's window scale is the program's to apply (the
// scale fixed as GTK starts), and GDK then takes Xft/DPI as it stands,
// which a desktop at twice its size announces at twice 96: the program
// gives GTK this one instead, as GDK would take it with its scale unfixed.
//
// Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zarvel {

// GTK's bounds for its font resolution (gtk-xft-dpi), in 1024ths of a dot
// per inch: -1 is "the default" (96), and GTK keeps its old value, with a
// warning, for any value outside them.
inline constexpr int32_t kDefaultFontDpi = -1;
inline constexpr int32_t kLargestFontDpi = 1024 * 1024;

// Gdk/UnscaledDPI where the property gives it, else Xft/DPI, in 1024ths of
// a dot per inch, as GTK can take it: a resolution that is no positive
// number is the default, as the page's zoom counts it, and one beyond
// GTK's largest is that largest (the zoom bounds the page further); none
// where the property gives neither or cannot be read.
std::optional<int32_t> announced_font_dpi(std::span<const uint8_t> property);

}  // namespace zarvel
