// The one door from the host's logic to the operating system. `main` builds
// a `PlatformServices` once from the real parts (platform/linux and
// platform/gtk) and hands it down; tests build one from fakes
// (platform/fake/fake_platform.h). The logic takes the members it needs and
// reaches the system no other way.
//
// A plain struct of interface pointers: whoever builds it owns the parts and
// keeps them alive for as long as the logic runs; every member is set. The
// tray and the window belong to the framework (platform/framework.h), which
// is built from the same set.
//
// Threads: the struct is filled before any worker starts and never changed
// afterwards; each member states its own threading rule.
#pragma once

#include "platform/app_catalog.h"
#include "platform/audio_endpoints.h"
#include "platform/autostart_store.h"
#include "platform/bluetooth_devices.h"
#include "platform/brightness_reader.h"
#include "platform/brightness_setter.h"
#include "platform/capability_use.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/desktop_session.h"
#include "platform/drag_source.h"
#include "platform/file_picker.h"
#include "platform/file_shell.h"
#include "platform/files.h"
#include "platform/font_families.h"
#include "platform/hotkeys.h"
#include "platform/http_client.h"
#include "platform/instance_lock.h"
#include "platform/link_opener.h"
#include "platform/media_sessions.h"
#include "platform/notification_source.h"
#include "platform/os.h"
#include "platform/package_files.h"
#include "platform/png_codec.h"
#include "platform/pointer_input.h"
#include "platform/privileges.h"
#include "platform/process.h"
#include "platform/shell_images.h"
#include "platform/system_meters.h"
#include "platform/user_folders.h"
#include "platform/window_control.h"

namespace zarvel {

struct PlatformServices {
  Clock* clock = nullptr;
  ProcessLauncher* processes = nullptr;
  Os* os = nullptr;
  Files* files = nullptr;
  PackageFiles* packages = nullptr;
  PngCodec* png = nullptr;
  HttpClient* http = nullptr;
  AutostartStore* autostart = nullptr;
  ClipboardLayer* clipboard = nullptr;
  PointerInputSource* pointer = nullptr;
  DesktopQueries* desktop = nullptr;
  DesktopSession* session = nullptr;
  InstanceLock* instance_lock = nullptr;
  HotkeySystem* hotkeys = nullptr;
  ShellImageFactory* shell_images = nullptr;
  BrightnessSetter* brightness = nullptr;
  LinkOpener* links = nullptr;
  Privileges* privileges = nullptr;
  // What plays, other programs' notifications, connected Bluetooth devices
  // and other programs' windows, for the monitors.
  MediaSessions* media = nullptr;
  NotificationSource* notifications = nullptr;
  BluetoothDevices* bluetooth = nullptr;
  WindowControl* windows = nullptr;
  // The machine's load, power and idle time (used by the system sampler's
  // thread only: it keeps the previous sample), who uses the microphone and
  // camera, the sound server's volume controls and the brightness reader.
  SystemMeters* meters = nullptr;
  CapabilityUse* capability_use = nullptr;
  AudioEndpoints* audio = nullptr;
  BrightnessReaderLauncher* brightness_reader = nullptr;
  FileShell* file_shell = nullptr;
  UserFolders* user_folders = nullptr;
  AppCatalog* apps = nullptr;
  // The file dialog and the drag source live on the GTK side, like the
  // clipboard and the shell images.
  FilePicker* file_picker = nullptr;
  FileDragSource* drag_source = nullptr;
  // The font families the page's stylesheets may name to any effect.
  FontFamilies* fonts = nullptr;
};

}  // namespace zarvel
