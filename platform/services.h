// The platform facilities the host's logic reaches without being handed
// them: setup, the dispatcher and the window functions run inside framework
// callbacks whose signatures carry only the application handle.
//
// The running program installs the real set once in `main`, before the
// application is built (`install_platform_services(system_platform_services())`);
// tests install fakes. Until something is installed every facility answers
// "nothing/false/failed" and does nothing. Install before other threads use
// it; reading it is then safe from any thread.
#pragma once

#include "platform/app_catalog.h"
#include "platform/audio_endpoints.h"
#include "platform/bluetooth_devices.h"
#include "platform/brightness_reader.h"
#include "platform/brightness_setter.h"
#include "platform/capability_use.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/drag_source.h"
#include "platform/file_picker.h"
#include "platform/file_shell.h"
#include "platform/link_opener.h"
#include "platform/media_sessions.h"
#include "platform/notification_source.h"
#include "platform/os.h"
#include "platform/privileges.h"
#include "platform/process.h"
#include "platform/system_meters.h"
#include "platform/user_folders.h"
#include "platform/window_control.h"

namespace zarvel {

struct PlatformServices {
  DesktopQueries* desktop = nullptr;
  Privileges* privileges = nullptr;
  LinkOpener* links = nullptr;
  BrightnessSetter* brightness = nullptr;
  ProcessLauncher* processes = nullptr;
  Os* os = nullptr;
  // The clipboard lives on the GTK side, so `main` adds `&system_clipboard()`
  // to the set from system_platform_services().
  ClipboardLayer* clipboard = nullptr;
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
  // The dialog and the drag source live on the GTK side too: `main` adds
  // them like the clipboard.
  FilePicker* file_picker = nullptr;
  FileDragSource* drag_source = nullptr;
};

// Null members are replaced by the inert stand-ins.
void install_platform_services(const PlatformServices& services);
// The installed set; never null members.
const PlatformServices& platform_services();

// The real implementations of this machine (platform/linux); `clipboard`
// is left empty.
PlatformServices system_platform_services();

}  // namespace zarvel
