#include "platform/linux/xsettings_property.h"

#include <string>

// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xlib.h>
#undef Status

namespace zarvel {

unsigned long xsettings_manager(Display* display, int screen) {
  const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
}

SettingsProperty read_xsettings_property(Display* display, unsigned long manager) {
  using Bytes = std::vector<uint8_t>;
  if (!manager) return std::optional<Bytes>();
  const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units; one byte more than the bound tells a
  // property of just that size from a larger one.
  const int read = XGetWindowProperty(display, manager, settings, 0, kLargestSettingsProperty / 4 + 1, False,
                                      settings, &type, &format, &count, &after, &data);
  // A window gone fails GDK's read as well, which then keeps no settings.
  if (read != Success) return std::optional<Bytes>();
  Bytes bytes;
  if (data && format == 8) bytes.assign(data, data + count);
  if (data) XFree(data);
  if (type == None) return std::optional<Bytes>();
  if (type != settings || format != 8) return Error{"the property is not of XSETTINGS' type and format"};
  if (after > 0 || bytes.size() > size_t(kLargestSettingsProperty)) {
    return Error{"the property is over " + std::to_string(kLargestSettingsProperty) + " bytes"};
  }
  return std::optional<Bytes>(std::move(bytes));
}

}  // namespace zarvel
