// Fakes of the desktop facilities for tests: a scripted desktop with windows
// by id, the administrator answer, a link opener and a brightness setter, each recording its calls. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/brightness_setter.h"
#include "platform/desktop.h"
#include "platform/fake/fake_hold.h"
#include "platform/link_opener.h"
#include "platform/privileges.h"

namespace zarvel {

struct FakeDesktopWindow {
  std::optional<uint32_t> pid = 4242;
  bool iconic = false;
  bool visible = true;
  bool full_screen = false;
  std::optional<ScreenRect> rect = ScreenRect{0, 0, 1920, 1040};
  std::optional<WindowMonitor> monitor = WindowMonitor{{0, 0, 1920, 1080}, true};
  bool desktop_shell = false;
};

class FakeDesktop : public DesktopQueries {
 public:
  std::mutex mu;
  std::optional<NativeWindowId> foreground;
  std::map<NativeWindowId, FakeDesktopWindow> windows;
  uint32_t own_pid = 1000;
  std::map<uint32_t, std::string> image_paths;
  bool moving = false;
  std::vector<NativeWindowId> raised;

  std::optional<NativeWindowId> foreground_window() override;
  std::optional<uint32_t> window_process_id(NativeWindowId w) override;
  bool is_iconic(NativeWindowId w) override;
  bool is_visible(NativeWindowId w) override;
  bool is_full_screen(NativeWindowId w) override;
  std::optional<ScreenRect> window_rect(NativeWindowId w) override;
  std::optional<WindowMonitor> window_monitor(NativeWindowId w) override;
  uint32_t current_process_id() override;
  std::optional<std::string> process_image_path(uint32_t pid) override;
  bool move_size_active() override;
  bool is_desktop_shell(NativeWindowId w) override;
  void raise_to_top(NativeWindowId w) override;
};

class FakePrivileges : public Privileges {
 public:
  bool admin = false;
  bool is_admin() override { return admin; }
};

class FakeLinkOpener : public LinkOpener {
 public:
  std::mutex mu;
  std::vector<std::string> opened;
  std::optional<std::string> failure;  // the error to answer
  std::vector<LateFailure> late;       // each open's late listener, in order
  Status open(const std::string& url, LateFailure late_failure) override;
};

class FakeBrightnessSetter : public BrightnessSetter {
 public:
  std::mutex mu;
  std::vector<uint8_t> values;
  std::optional<std::string> fail_with;  // the error of every call when set
  FakeHold bus;                          // holds every call while armed
  Status set_percent(uint8_t percent) override;
};

}  // namespace zarvel
