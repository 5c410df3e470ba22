// Whether a desktop's announced window scale (XSETTINGS'
// Gdk/WindowScalingFactor) may reach GDK. GDK applies whatever integer it
// reads: below 1 it fails cairo's assertions, and at a scale where the
// window fits no monitor the X server refuses the window's new size and
// the program ends; a property GDK misreads can crash it outright.
//
// Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/page_zoom.h"
#include "platform/result.h"

namespace zarvel {

// The largest window scale at which one of `monitors` (device px) holds the
// window at its smallest: a page of `page` CSS px at kSmallestPageZoom.
// At least 1, which the window keeps when nothing larger fits.
int largest_window_scale(Extent page, std::span<const Extent> monitors);

// The window scale GDK takes from `property` (none: it keeps its own), or
// an Error saying what must be kept from GDK: a property it cannot read
// safely, or a scale below 1 or above `largest`.
Result<std::optional<int>> announced_window_scale(std::span<const uint8_t> property, int largest);

}  // namespace zarvel
