/*
 * Turns a font resolution into a bounded zoom, then converts that zoom into the level WebKit needs
 * and page measures into window pixels. The functions keep no state; the caller passes the same
 * zoom to each so the results agree.
 */
#include "platform/page_zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvel {

double page_zoom_for_font_dpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return 1.0;
  return dpi / 96.0;
}

double bounded_page_zoom(double dpi, Extent page, Extent monitor) {
  double largest = std::numeric_limits<double>::infinity();  // no monitor known: no bound there
  if (page.width > 0 && page.height > 0 && monitor.width > 0 && monitor.height > 0) {
    // std::clamp is undefined when its upper bound is below its lower, so the bound is raised to
    // the smallest zoom: a 720 x 440 page on 300 x 200 gives 0.417, raised to 0.5.
    largest = std::max(kSmallestPageZoom, std::min(monitor.width / page.width, monitor.height / page.height));
  }
  return std::clamp(page_zoom_for_font_dpi(dpi), kSmallestPageZoom, largest);
}

double webkit_zoom_level(double zoom, double resolution) {
  if (!std::isfinite(resolution) || resolution == 0) return zoom;
  return zoom * 96.0 / resolution;
}

int window_length(double css_px, double zoom) { return static_cast<int>(std::lround(css_px * zoom)); }

LogicalRect window_rect_of(const PageRect& rect, double zoom) {
  // A whole pixel lost to rounding error (1.25 * 12 is 15.000000000000002)
  // is not an edge to grow by.
  auto down = [zoom](double v) { return static_cast<int32_t>(std::floor(v * zoom + 1e-6)); };
  auto up = [zoom](double v) { return static_cast<int32_t>(std::ceil(v * zoom - 1e-6)); };
  const int32_t left = down(rect.x), top = down(rect.y);
  // Edges are rounded, then subtracted. At 1.5, x 1 and width 2 span 1.5 to 4.5, giving 1 to 5; a
  // width rounded alone would be 3 and end at 4.
  const int32_t right = up(double(rect.x) + rect.width), bottom = up(double(rect.y) + rect.height);
  return LogicalRect{left, top, right - left, bottom - top};
}

}  // namespace zarvel
