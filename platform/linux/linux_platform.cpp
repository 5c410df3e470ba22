#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/linux/autostart_desktop_entry.h"
#include "platform/linux/backlight_reader.h"
#include "platform/linux/backlight_setter.h"
#include "platform/linux/bluez_devices.h"
#include "platform/linux/camera_use.h"
#include "platform/linux/dpkg_package_files.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/notification_monitor.h"
#include "platform/linux/proc_meters.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/x11_idle.h"
#include "platform/linux/x11_window_control.h"
#include "platform/linux/xdg_app_catalog.h"
#include "platform/linux/xdg_file_shell.h"
#include "platform/linux/xdg_link_opener.h"
#include "platform/linux/xdg_user_folders.h"

namespace zarvel {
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

std::unique_ptr<AutostartStore> make_xdg_autostart_store() {
  return std::make_unique<XdgAutostartStore>(default_autostart_dir());
}

std::unique_ptr<BrightnessSetter> make_backlight_setter() { return std::make_unique<BacklightSetter>(); }

std::unique_ptr<LinkOpener> make_xdg_link_opener(ProcessLauncher& launcher) {
  return std::make_unique<XdgLinkOpener>(launcher);
}

std::unique_ptr<Privileges> make_effective_user_privileges() { return std::make_unique<EffectiveUserPrivileges>(); }

// The parts are made once and never destroyed: the workers that use them
// are never joined and may still be inside a call while the process runs its
// exit handlers.
LinuxPlatform::LinuxPlatform() {
  PlatformServices& s = services_;
  s.clock = make_steady_clock().release();
  s.processes = make_posix_spawn_launcher().release();
  s.os = make_linux_os().release();
  s.files = make_linux_files().release();
  s.packages = new DpkgPackageFiles();
  s.png = make_libpng_codec().release();
  s.http = make_curl_http_client().release();
  s.autostart = make_xdg_autostart_store().release();
  s.pointer = make_x11_pointer_input_source().release();
  s.desktop = make_x11_desktop().release();
  s.session = make_x11_desktop_session().release();
  s.instance_lock = make_flock_instance_lock().release();
  s.hotkeys = make_x11_hotkeys().release();
  s.brightness = make_backlight_setter().release();
  s.links = make_xdg_link_opener(*s.processes).release();
  s.privileges = make_effective_user_privileges().release();
  s.fonts = make_fontconfig_families().release();
  s.media = new MprisMediaSessions(*s.http);
  s.notifications = new NotificationMonitor(*s.png);
  s.bluetooth = new BluezDevices();
  s.windows = &x11_window_control();
  s.meters = new ProcSysMeters("/proc", "/sys", x11_idle_ms);
  auto* pulse = new PulseAudio();
  s.audio = pulse;
  s.capability_use = new LinuxCapabilityUse(*pulse);
  s.brightness_reader = new BacklightReaderLauncher();
  s.file_shell = new XdgFileShell(*s.processes, file_manager_show_items);
  s.user_folders = new XdgUserFolders();
  s.apps = new XdgAppCatalog(*s.processes, *s.user_folders, xdg_app_folders_from_environment);
}

}  // namespace zarvel
