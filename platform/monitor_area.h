// A monitor's area on the screen in device px, as RandR gives it. GDK hands
// the program each monitor in logical px, divided by the window scale and
// rounded down: a monitor 2560 px wide is 853 px at window scale 3, which
// scales back to 2559, and a window centred on that sat a px or two to one
// side. The area in device px is found again among RandR's by the same
// division.
//
// Pure.
#pragma once

#include <optional>
#include <vector>

namespace zarvel {

struct MonitorArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const MonitorArea&) const = default;
};

// The one of `areas` (device px) that GDK's division by `scale` makes
// `logical`; nothing where none does.
std::optional<MonitorArea> area_in_device_px(const std::vector<MonitorArea>& areas, const MonitorArea& logical,
                                             int scale);

}  // namespace zarvel
