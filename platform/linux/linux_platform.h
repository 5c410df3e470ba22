// The real Linux parts of the PlatformServices: one maker per facility, and
// `LinuxPlatform`, which owns one of each and lends them out as the set the
// program runs on. Only `main` and the tests of these parts include this.
//
// The makers are safe from any thread; so is every part they make, except
// where its own interface says otherwise.
#pragma once

#include <memory>

#include "platform/services.h"

namespace zarvel {

std::unique_ptr<Clock> make_steady_clock();
std::unique_ptr<ProcessLauncher> make_posix_spawn_launcher();
std::unique_ptr<Os> make_linux_os();
std::unique_ptr<Files> make_linux_files();
std::unique_ptr<PngCodec> make_libpng_codec();
std::unique_ptr<HttpClient> make_curl_http_client();
// The desktop's autostart entry in $XDG_CONFIG_HOME/autostart (or
// ~/.config/autostart).
std::unique_ptr<AutostartStore> make_xdg_autostart_store();
std::unique_ptr<PointerInputSource> make_x11_pointer_input_source();
std::unique_ptr<DesktopQueries> make_x11_desktop();
std::unique_ptr<DesktopSession> make_x11_desktop_session();
std::unique_ptr<InstanceLock> make_flock_instance_lock();
std::unique_ptr<HotkeySystem> make_x11_hotkeys();
std::unique_ptr<BrightnessSetter> make_backlight_setter();
// Opens links through `launcher`, which must outlive it.
std::unique_ptr<LinkOpener> make_xdg_link_opener(ProcessLauncher& launcher);
std::unique_ptr<Privileges> make_effective_user_privileges();
// Asks the font configuration the web view uses (the process-wide one).
std::unique_ptr<FontFamilies> make_fontconfig_families();

// Owns the Linux parts. `services()` leaves the GTK-side members (clipboard,
// shell images, file picker, drag source) empty for `main` to fill.
class LinuxPlatform {
 public:
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  PlatformServices services() const { return services_; }

 private:
  PlatformServices services_;
};

}  // namespace zarvel
