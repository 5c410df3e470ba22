// The centre on the screen that the island's window keeps across changes of
// its size and of the window scale. It is held in physical px, doubled to
// stay whole, and a place computed from it that the window still has when
// the next change begins gives back the same centre: taken anew from a
// place rounded to the scale's px, it would drift (1 -> 3 -> 1 left the
// window 2 px left of where it began).
//
// Pure; one object belongs to one thread (the event loop's).
#pragma once

#include <optional>

#include "platform/framework.h"

namespace zarvel {

// A window's place and size, in GTK's logical px at some window scale.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowPlace&) const = default;
};

class WindowCentre {
 public:
  // The window is at `place` at window scale `scale`: its centre, unless
  // that is the place last given by place_around() at that scale.
  void note(const WindowPlace& place, int scale);

  // The place of a window of `width` x `height` (logical px at `scale`)
  // around the centre noted, its top where the noted top was.
  WindowPlace place_around(int width, int height, int scale);

  // Where the last place given by place_around() has its corner, in
  // physical px: between two logical px where the scale's px cannot name it.
  PhysicalPosition exact_origin() const { return exact_origin_; }

 private:
  struct Given {
    WindowPlace place;
    int scale;
  };
  int centre2_ = 0;  // physical px, doubled
  int top_ = 0;      // physical px
  std::optional<Given> given_;
  PhysicalPosition exact_origin_;
};

}  // namespace zarvel
