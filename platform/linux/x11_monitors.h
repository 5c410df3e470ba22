// The sizes of a screen's monitors, as RandR gives them: what bounds the
// window scale, read alike before GTK starts and while it runs.
//
// Called on the thread that owns `display`.
#pragma once

#include <vector>

#include "platform/page_zoom.h"

typedef struct _XDisplay Display;

namespace zarvel {

// Each monitor's size in device px; the screen's own where RandR names
// none, as in GDK.
std::vector<Extent> monitor_sizes(Display* display, int screen);

}  // namespace zarvel
