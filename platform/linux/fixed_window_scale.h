// Whether the user fixed the window scale: GDK_SCALE set at all, even
// empty, as GDK counts it. GDK then applies no window scale the desktop
// announces, though it still parses the rest of the settings.
//
// As the program was started: read once, before main runs (the program
// fixes the scale for GDK itself as it starts).
#pragma once

namespace zarvel {

bool window_scale_fixed_by_user();

}  // namespace zarvel
