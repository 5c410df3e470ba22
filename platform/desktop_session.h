// Whether the desktop session is far enough up for a program started at
// logon: its panel (taskbar) is there to host a tray icon.
//
// Safe from any thread. `system_desktop_session()` is the real one (X11: a
// system-tray selection owner or a dock window); tests use
// `FakeDesktopSession`.
#pragma once

namespace zarvel {

class DesktopSession {
 public:
  virtual ~DesktopSession() = default;
  virtual bool taskbar_present() = 0;
};

DesktopSession& system_desktop_session();

}  // namespace zarvel
