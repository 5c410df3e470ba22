// Whether the user fixed the window scale: GDK_SCALE set at all, even
// empty, as GDK counts it. GDK then applies no window scale the desktop
// announces, though it still parses the rest of the settings.
//
// Read once, on the main thread before GTK starts; the answer is handed to
// whatever checks the desktop's settings from then on.
#pragma once

namespace zarvel {

bool window_scale_fixed_by_user();

}  // namespace zarvel
