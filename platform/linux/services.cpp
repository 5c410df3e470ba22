#include "platform/services.h"

#include <unistd.h>

#include "platform/linux/backlight_setter.h"
#include "platform/linux/bluez_devices.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/notification_monitor.h"
#include "platform/linux/x11_window_control.h"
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
  static MprisMediaSessions media(system_http_client());
  static NotificationMonitor notifications(system_png_codec());
  static BluezDevices bluetooth;
  PlatformServices s;
  s.desktop = &system_desktop_queries();
  s.privileges = &privileges;
  s.links = &links;
  s.brightness = &brightness;
  s.processes = &system_process_launcher();
  s.os = &system_os();
  s.media = &media;
  s.notifications = &notifications;
  s.bluetooth = &bluetooth;
  s.windows = &x11_window_control();
  return s;
}

}  // namespace zarvel
