/*
 * Divides each device area by the scale and returns the first whose four results all equal the
 * logical area.
 */
#include "platform/monitor_area.h"

namespace zarvel {

std::optional<MonitorArea> area_in_device_px(const std::vector<MonitorArea>& areas, const MonitorArea& logical,
                                             int scale) {
  // Keeps zero out of the divisions below.
  if (scale < 1) return std::nullopt;
  for (const MonitorArea& area : areas) {
    // C's division, as GDK's.
    const MonitorArea divided{area.x / scale, area.y / scale, area.width / scale, area.height / scale};
    if (divided == logical) return area;
  }
  return std::nullopt;
}

}  // namespace zarvel
