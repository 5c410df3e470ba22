#include "platform/services.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/linux/backlight_reader.h"
#include "platform/linux/backlight_setter.h"
#include "platform/linux/bluez_devices.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/notification_monitor.h"
#include "platform/linux/x11_window_control.h"
#include "platform/linux/camera_use.h"
#include "platform/linux/proc_meters.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/x11_idle.h"
#include "platform/linux/xdg_app_catalog.h"
#include "platform/linux/xdg_file_shell.h"
#include "platform/linux/xdg_link_opener.h"
#include "platform/linux/xdg_user_folders.h"

namespace zarvel {

DesktopQueries& system_desktop_queries();  // x11_desktop.cpp

namespace {

class EffectiveUserPrivileges : public Privileges {
 public:
  // Root (effective user 0) is this system's administrator.
  bool is_admin() override { return geteuid() == 0; }
};

// Microphone users from the sound server's recording streams, camera users
// from the processes holding a video device open.
class LinuxCapabilityUse : public CapabilityUse {
 public:
  explicit LinuxCapabilityUse(PulseAudio& pulse) : pulse_(pulse) {}
  Result<std::vector<std::string>> programs_using(Capability capability) override {
    if (capability == Capability::kMicrophone) return pulse_.recording_programs();
    // Without a video device nobody can hold one: the walk over every
    // process's open files is skipped.
    if (!any_video_device()) return std::vector<std::string>{};
    return programs_with_video_devices("/proc");
  }

 private:
  static bool any_video_device() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().rfind("video", 0) == 0) return true;
    }
    return false;
  }
  PulseAudio& pulse_;
};

}  // namespace

PlatformServices system_platform_services() {
  static EffectiveUserPrivileges privileges;
  static XdgLinkOpener links(system_process_launcher());
  static BacklightSetter brightness;
  static MprisMediaSessions media(system_http_client());
  static NotificationMonitor notifications(system_png_codec());
  static BluezDevices bluetooth;
  // Never destroyed: the workers that use these are never joined and may
  // still be inside a call while the process runs its exit handlers.
  static auto* meters = new ProcSysMeters("/proc", "/sys", x11_idle_ms);
  static auto* pulse = new PulseAudio();
  static auto* capability_use = new LinuxCapabilityUse(*pulse);
  static BacklightReaderLauncher brightness_reader;
  static XdgFileShell file_shell(system_process_launcher(), file_manager_show_items);
  static XdgUserFolders user_folders;
  static XdgAppCatalog apps(system_process_launcher(), xdg_app_folders_from_environment);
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
  s.meters = meters;
  s.capability_use = capability_use;
  s.audio = pulse;
  s.brightness_reader = &brightness_reader;
  s.file_shell = &file_shell;
  s.user_folders = &user_folders;
  s.apps = &apps;
  return s;
}

}  // namespace zarvel
