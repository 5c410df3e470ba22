// The desktop's settings as its XSETTINGS manager holds them now: the
// manager window (the owner of _XSETTINGS_S<screen>) and its
// _XSETTINGS_SETTINGS property, read through Xlib up to a bound, in the
// form the rule of gdk_settings_rule.h takes.
//
// Called on the thread that owns `display`; the caller traps X errors (the
// manager may go away between the two calls).
#pragma once

#include "platform/linux/gdk_settings_rule.h"

typedef struct _XDisplay Display;

namespace zarvel {

// Far more than a settings daemon writes (a few hundred bytes, a few KiB
// with every setting GTK knows), and read in well under a millisecond;
// anything larger is no desktop's settings, and would cost GDK seconds.
inline constexpr long kLargestSettingsProperty = 64 * 1024;

// The manager window of `screen`; 0 when no settings daemon runs.
unsigned long xsettings_manager(Display* display, int screen);

// The property on `manager`: none where there is nothing to read (no
// manager, one gone already, no property), an Error where the property is
// not of XSETTINGS' type and format or is over kLargestSettingsProperty.
SettingsProperty read_xsettings_property(Display* display, unsigned long manager);

}  // namespace zarvel
