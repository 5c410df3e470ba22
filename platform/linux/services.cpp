#include "platform/services.h"

#include <unistd.h>

#include "platform/linux/backlight_setter.h"
#include "platform/linux/xdg_link_opener.h"

namespace zarvel {

DesktopQueries& system_desktop_queries();  // x11_desktop.cpp

namespace {

class EffectiveUserPrivileges : public Privileges {
 public:
  // Root (effective user 0) is this system's administrator.
  bool is_admin() override { return geteuid() == 0; }
};

}  // namespace

PlatformServices system_platform_services() {
  static EffectiveUserPrivileges privileges;
  static XdgLinkOpener links(system_process_launcher());
  static BacklightSetter brightness;
  PlatformServices s;
  s.desktop = &system_desktop_queries();
  s.privileges = &privileges;
  s.links = &links;
  s.brightness = &brightness;
  s.processes = &system_process_launcher();
  s.os = &system_os();
  return s;
}

}  // namespace zarvel
