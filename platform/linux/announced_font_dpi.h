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

// Gdk/UnscaledDPI where the property gives it, else Xft/DPI, in 1024ths of
// a dot per inch; none where it gives neither or cannot be read.
std::optional<int32_t> announced_font_dpi(std::span<const uint8_t> property);

}  // namespace zarvel
