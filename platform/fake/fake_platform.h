// A whole PlatformServices made of fakes, for tests of the logic: each fake
// is a public member to script and inspect, and `services()` lends them out
// as the set the logic is handed. The PNG codec fails every call unless the
// test gives it a real one (`FakePngCodec(libpng_for_tests())`).
//
// Thread-safe as its members are.
#pragma once

#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_autostart_store.h"
#include "platform/fake/fake_bluetooth_devices.h"
#include "platform/fake/fake_brightness_reader.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_desk.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_desktop_session.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_font_families.h"
#include "platform/fake/fake_hotkeys.h"
#include "platform/fake/fake_http_client.h"
#include "platform/fake/fake_instance_lock.h"
#include "platform/fake/fake_media_sessions.h"
#include "platform/fake/fake_notification_source.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/fake_package_files.h"
#include "platform/fake/fake_png_codec.h"
#include "platform/fake/fake_pointer_input.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/fake_shell_images.h"
#include "platform/fake/fake_system_meters.h"
#include "platform/fake/fake_window_control.h"
#include "platform/services.h"

namespace zarvel {

// Owns every fake by value, and services() hands out plain pointers to them, so this object must
// outlive the logic under test and anything that logic keeps. It can be neither copied nor moved,
// because members such as `os` hold a mutex; the lent addresses therefore stay good for its whole
// life. A new fake needs both a member here and a line in services().
struct FakePlatform {
  FakeClock clock;
  FakeProcessLauncher processes;
  FakeOs os;
  FakeFiles files;
  FakePackageFiles packages;
  // Can't be assigned later, since it holds a mutex: a real codec has to be given when the struct
  // is initialized, and that codec must outlive this one.
  FakePngCodec png;
  FakeHttpClient http;
  FakeAutostartStore autostart;
  FakeClipboard clipboard;
  // What its open() returns forwards to `pointer.input`, so changes made there show up in readers
  // already opened, which must not be used after this struct is gone.
  FakePointerInputSource pointer;
  FakeDesktop desktop;
  FakeDesktopSession session;
  FakeInstanceLock instance_lock;
  // Destroy an opened queue before this struct: the queue's destructor locks the system's mutex
  // and clears its registrations.
  FakeHotkeySystem hotkeys;
  FakeShellImageFactory shell_images;
  FakeBrightnessSetter brightness;
  FakeBrightnessReaderLauncher brightness_reader;
  FakeLinkOpener links;
  FakePrivileges privileges;
  FakeMediaSessions media;
  FakeNotificationSource notifications;
  FakeBluetoothDevices bluetooth;
  FakeWindowControl windows;
  FakeSystemMeters meters;
  FakeCapabilityUse capability_use;
  FakeAudioEndpoints audio;
  FakeFileShell file_shell;
  FakeUserFolders user_folders;
  FakeAppCatalog apps;
  FakeFilePicker file_picker;
  FakeDragSource drag_source;
  FakeFontFamilies fonts;

  // Each call builds a new set of pointers to the same fakes, so script changes made after the
  // call still take effect, and two sets share one state and one record of calls.
  PlatformServices services() {
    PlatformServices s;
    s.clock = &clock;
    s.processes = &processes;
    s.os = &os;
    s.files = &files;
    s.packages = &packages;
    s.png = &png;
    s.http = &http;
    s.autostart = &autostart;
    s.clipboard = &clipboard;
    s.pointer = &pointer;
    s.desktop = &desktop;
    s.session = &session;
    s.instance_lock = &instance_lock;
    s.hotkeys = &hotkeys;
    s.shell_images = &shell_images;
    s.brightness = &brightness;
    s.brightness_reader = &brightness_reader;
    s.links = &links;
    s.privileges = &privileges;
    s.media = &media;
    s.notifications = &notifications;
    s.bluetooth = &bluetooth;
    s.windows = &windows;
    s.meters = &meters;
    s.capability_use = &capability_use;
    s.audio = &audio;
    s.file_shell = &file_shell;
    s.user_folders = &user_folders;
    s.apps = &apps;
    s.file_picker = &file_picker;
    s.drag_source = &drag_source;
    s.fonts = &fonts;
    return s;
  }
};

}  // namespace zarvel
