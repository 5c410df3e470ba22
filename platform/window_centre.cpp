#include "platform/window_centre.h"

namespace zarvel {
namespace {

// Rounded down, negative numbers included: a place left of a monitor's
// origin stays left of it.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void WindowCentre::note(const WindowPlace& place, int scale) {
  if (given_ && given_->place == place && given_->scale == scale) return;
  centre2_ = (2 * place.x + place.width) * scale;
  top_ = place.y * scale;
  given_.reset();
}

WindowPlace WindowCentre::place_around(int width, int height, int scale) {
  exact_origin_ = PhysicalPosition{floor_div(centre2_ - width * scale, 2), top_};
  const WindowPlace place{floor_div(exact_origin_.x, scale), floor_div(top_, scale), width, height};
  given_ = Given{place, scale};
  return place;
}

}  // namespace zarvel
