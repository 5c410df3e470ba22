// A screen's monitors as RandR gives them: their sizes bound the window
// scale, read alike before GTK starts and while it runs; their areas place
// the window to the device px.
//
// Called on the thread that owns `display`.
#pragma once

#include <vector>

#include "platform/monitor_area.h"
#include "platform/page_zoom.h"

typedef struct _XDisplay Display;

namespace zarvel {

// Each monitor's size in device px; the screen's own where RandR names
// none, as in GDK.
std::vector<Extent> monitor_sizes(Display* display, int screen);

// Each monitor's area in device px; the screen's own where RandR names none.
std::vector<MonitorArea> monitor_areas(Display* display, int screen);

}  // namespace zarvel
