// Whether the desktop session is far enough up for a program started at
// logon: its panel (taskbar) is there to host a tray icon.
//
// Safe from any thread. The X11 one looks for a system-tray selection owner
// or a dock window; tests use `FakeDesktopSession`.
#pragma once

namespace zarvel {

class DesktopSession {
 public:
  virtual ~DesktopSession() = default;
  virtual bool taskbar_present() = 0;
};

}  // namespace zarvel
