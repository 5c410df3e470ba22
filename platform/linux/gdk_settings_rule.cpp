/*
 * Decides whether GDK may read the desktop's settings and which window scale it would take from
 * them. The largest scale is worked out from the page and the monitors, and the caller passes it
 * in as a bound for the check.
 */
#include "platform/linux/gdk_settings_rule.h"

#include <algorithm>
#include <string>

#include "platform/linux/xsettings.h"

namespace zarvel {

int largest_window_scale(Extent page, std::span<const Extent> monitors) {
  const double width = window_length(page.width, kSmallestPageZoom);
  const double height = window_length(page.height, kSmallestPageZoom);
  int largest = 1;
  if (width <= 0 || height <= 0) return largest;
  for (const Extent& m : monitors) {
    // The tighter side decides, rounded down: a 360x220 window on 1920x1080 gives min(5.33, 4.9),
    // so 4.
    largest = std::max(largest, static_cast<int>(std::min(m.width / width, m.height / height)));
  }
  return largest;
}

Result<std::optional<int>> settings_gdk_may_read(const SettingsProperty& property, const SettingsBounds& bounds) {
  if (!property.ok()) return Error{property.error()};
  if (!property.value()) return std::optional<int>();
  Result<std::optional<int32_t>> scale = xsettings_integer(*property.value(), "Gdk/WindowScalingFactor");
  if (!scale.ok()) return Error{scale.error()};
  // Tested only after parsing, so a fixed scale skips the range checks below but still refuses
  // unreadable settings.
  if (bounds.scale_fixed || !scale.value()) return std::optional<int>();
  const int32_t value = *scale.value();
  if (value < 1) return Error{"window scale " + std::to_string(value) + " is below 1"};
  if (value > bounds.largest_scale) {
    return Error{"window scale " + std::to_string(value) + " is one at which no monitor holds the window (at most " +
                 std::to_string(bounds.largest_scale) + ")"};
  }
  return std::optional<int>(value);
}

}  // namespace zarvel
