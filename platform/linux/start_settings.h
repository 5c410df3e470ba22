// The desktop's settings as the program starts. GDK reads them and applies
// them while it opens the display, before any of the program's filters
// runs, and one it cannot take ends it there: GTK is started only on
// settings that the rule of gdk_settings_rule.h takes, found on a
// connection of its own.
//
// Called on the main thread before GDK opens the display.
#pragma once

#include <functional>
#include <string>

#include "platform/page_zoom.h"
#include "platform/settings_settling.h"

namespace zarvel {

struct StartSettings {
  // Every refusal made while waiting, for the page's first web process to
  // wait as a reload would.
  SettingsSettling settling;
};

// Returns once the desktop announces settings the rule takes for a page of
// `page` CSS px (at once where it does, or where no display or settings
// manager answers), with `scale_fixed` as window_scale_fixed_by_user()
// said. Until then it waits on the display's events, asleep between them:
// a change of the manager's property, a new manager, the manager gone, the
// screen resized. `refused` hears why, once, when it has to wait at all.
StartSettings wait_for_start_settings(Extent page, bool scale_fixed,
                                      const std::function<void(const std::string&)>& refused);

}  // namespace zarvel
