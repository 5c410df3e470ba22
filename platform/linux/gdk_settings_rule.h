// The one rule for the desktop's settings (XSETTINGS) that GDK may read:
// the start, the run-time check of each announcement and the page's wait
// for readable settings all ask it. GDK applies whatever it reads: a
// window scale below 1 fails cairo's assertions, one at which the window
// fits no monitor makes the X server refuse the window's new size and end
// the program, a setting of a type GDK does not know crashes it, and a
// property of megabytes is read whole.
//
// Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/page_zoom.h"
#include "platform/result.h"

namespace zarvel {

// What a reader of the settings manager's property finds: its bytes; none
// where there is nothing to read (no manager, the manager gone, no property
// on it), as GDK then keeps no settings and its scale; or an Error where a
// property is there that is no settings GDK can take (of another type or
// format, or larger than any desktop writes).
using SettingsProperty = Result<std::optional<std::vector<uint8_t>>>;

struct SettingsBounds {
  // The largest window scale the window can take (largest_window_scale).
  int largest_scale = 1;
  // The user fixed the scale (GDK_SCALE): GDK applies no announced one.
  bool scale_fixed = false;
};

// The largest window scale at which one of `monitors` (device px) holds the
// window at its smallest: a page of `page` CSS px at kSmallestPageZoom.
// At least 1, which the window keeps when nothing larger fits.
int largest_window_scale(Extent page, std::span<const Extent> monitors);

// The window scale GDK takes from `property` (none: it keeps its own), or
// an Error saying why GDK must not read it: a property it would misread or
// could not take, or, unless the scale is fixed, a scale below 1 or above
// the bounds' largest.
Result<std::optional<int>> settings_gdk_may_read(const SettingsProperty& property, const SettingsBounds& bounds);

}  // namespace zarvel
