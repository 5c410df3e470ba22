// The desktop's window scale as the program starts. GDK reads the desktop's
// settings and applies their window scale while it opens the display,
// before any of the program's filters runs, so a scale it must not apply
// is found here first, read the same way, on a connection of its own.
//
// Called on the main thread before GDK opens the display.
#pragma once

#include <optional>
#include <string>

#include "platform/page_zoom.h"

namespace zarvel {

// What makes the announced window scale unusable for a page of `page` CSS
// px; none where it can be used, or where no display or settings daemon
// answers. The caller then fixes the scale at 1.
std::optional<std::string> unusable_start_window_scale(Extent page);

}  // namespace zarvel
