// The desktop web-view framework, as the host sees it: the application
// builder and event loop, the window "main", invokes from the page, events to
// the page, the tray and the run events.
//
// The Linux implementation (platform/gtk/) sits on GTK 3 + WebKitGTK 4.1; the
// fake (platform/fake/fake_framework.h) serves the tests. Nothing here exposes
// a GTK or X11 type.
//
// Threads: the event loop runs on the main thread. Every method of `Window`
// and `AppHandle` is safe from any thread: on the event-loop thread it runs
// directly; on any other thread a request is queued to the loop and a getter
// waits for the loop's answer. Emitting never blocks and keeps its order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_source.h"
#include "platform/json_fwd.h"
#include "platform/result.h"
#include "platform/window_definition.h"

namespace zarvel {

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// A rectangle in the page's CSS px, from the window's top-left corner.
struct PageRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PageRect&) const = default;
};

// A rectangle in the window system's logical px (GTK's), which are the
// page's CSS px times the page's zoom.
struct LogicalRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const LogicalRect&) const = default;
};

struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
  bool primary = false;
};

// 8-bit RGBA, rows top to bottom, no padding.
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

// An X11 window id on Linux (an HWND on Windows).
using NativeWindowId = uint64_t;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  // true: the pointer falls through the window to what lies below, except
  // over the input island.
  virtual Status set_ignore_cursor_events(bool ignore) = 0;
  // The part of the window that takes the pointer even while it falls
  // through elsewhere, in the page's CSS px; nothing (as at the start) for
  // none. The window system routes the pointer there itself, with no wait
  // for whoever watches it.
  virtual Status set_input_island(std::optional<PageRect> rect) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  // true: takes the window out of the window manager's stacking, above
  // every other window, a focused full-screen one included (window managers
  // that follow EWMH keep such a window above every window kept above); a
  // click on it then moves the focus nowhere, and set_focus hands it the
  // keys itself. false: gives it back to the window manager, kept above as
  // before. The change may end after the call returns (the window manager
  // lets the window go first); asking for the state the window is in, or on
  // its way to, asks nothing.
  virtual Status set_over_full_screen(bool over) = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Status set_outer_position(PhysicalPosition position) = 0;
  // Physical px per CSS px of the page: the monitor's whole scale times
  // the page's zoom, which follows the desktop's font resolution.
  virtual Result<double> scale_factor() = 0;
  // Nothing when the window is on no monitor.
  virtual Result<std::optional<MonitorInfo>> current_monitor() = 0;
  virtual Result<std::optional<MonitorInfo>> primary_monitor() = 0;
  virtual Result<NativeWindowId> native_handle() = 0;
  // Runs script in the page; only the failure to hand it over is reported.
  virtual Status eval(const std::string& script) = 0;
};

// ---- Tray --------------------------------------------------------------

struct TrayMenuEntry {
  std::string id;       // empty for a separator
  std::string label;
  bool separator = false;
};

enum class TrayIconEventKind { kClick, kDoubleClick, kEnter, kMove, kLeave };
enum class MouseButton { kLeft, kRight, kMiddle };
enum class MouseButtonState { kUp, kDown };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::kClick;
  MouseButton button = MouseButton::kLeft;
  MouseButtonState state = MouseButtonState::kUp;
};

class AppHandle;

struct TraySpec {
  std::string id;
  std::string tooltip;
  std::vector<TrayMenuEntry> menu;
  std::optional<RgbaImage> icon;
  // All three run on the event-loop thread.
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
  // Once, when the icon is gone with the session bus it was shown on (the
  // tray host went with it); the framework has taken it down, and it can be
  // built again.
  std::function<void()> on_lost;
};

// ---- Window drag-and-drop and run events -------------------------------

enum class DragDropKind { kEnter, kOver, kDrop, kLeave };

struct DragDropEvent {
  DragDropKind kind = DragDropKind::kEnter;
  // Raw path bytes as the system gave them (may be invalid UTF-8); empty for
  // over and leave.
  std::vector<std::string> paths;
  PhysicalPosition position;
};

// kPageEnded: the page's web process ended (crashed, or killed for its
// memory); the window has been made click-through and the page is loaded
// again unless it ended too often lately.
// kScaleChangeCutShort: the island's window took a new scale, and the page
// drew nothing at it before the change's time was up; the window shows
// whatever the page draws from then on.
// kSettingsRefused: the desktop announced settings the window cannot take
// (a window scale it cannot be drawn at, a property GDK would misread);
// they were kept from GDK and the window keeps its scale. Refusals that
// follow one another are told together (RefusalBursts).
// kSettingsPassedOver: the desktop's settings were written faster than they
// could be read, and changes were passed over unread; they count as
// refused (a GTK client starting meanwhile read them all the same). Told
// together as refusals are.
// kPageWaitsForSettings: the page is to be loaded again, but not before the
// desktop's settings are ones a GTK client can take.
enum class RunEventKind {
  kReady,
  kExitRequested,
  kExit,
  kPageEnded,
  kScaleChangeCutShort,
  kSettingsRefused,
  kSettingsPassedOver,
  kPageWaitsForSettings
};

struct RunEvent {
  RunEventKind kind = RunEventKind::kReady;
  int exit_code = 0;
  // kPageEnded only: why the process ended, and whether the page reloads.
  std::string page_end_reason{};
  bool page_reloading = false;
  // The desktop's settings ended it (ended_on_settings): not the page's end.
  bool page_ended_on_settings = false;
  // kSettingsRefused only: what was refused, and why; for a summary, the
  // last of them and how many there were (kSettingsPassedOver: how many).
  std::string refused_settings{};
  size_t refused_more = 0;
};

// ---- Application handle ------------------------------------------------

// The host's shared handle to the running application. Cheap to clone (a
// shared pointer); every worker holds its own clone.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Null when no window has that label.
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
  // Hands the event to every listener of that name in the page. Never blocks;
  // events from one thread arrive in the order emitted. Returns whether the
  // event could be handed over (callers drop the answer).
  virtual Status emit(const std::string& event, const std::string& payload_json) = 0;
  // Asks the event loop to end the process with `code`; returns at once.
  virtual void exit(int code) = 0;
  // The application's default window icon, when it has one.
  virtual std::optional<RgbaImage> default_window_icon() = 0;
  // Builds the tray icon with its menu; fails when no tray host is there.
  virtual Status build_tray(const TraySpec& spec) = 0;
  // Runs `fn` on the event-loop thread (at once when already on it). Fails,
  // dropping `fn`, when the loop is ending and would never run it.
  virtual Status run_on_event_loop(std::function<void()> fn) = 0;
  virtual bool on_event_loop_thread() const = 0;
};

using AppHandlePtr = std::shared_ptr<AppHandle>;

// ---- Invokes -----------------------------------------------------------

// The framework's end of one invoke; answers reach the page whichever
// thread calls them. The text is handed over, not copied: a reply can be
// many megabytes, and a burst of them should exist once each.
class InvokeResolver {
 public:
  virtual ~InvokeResolver() = default;
  virtual void resolve_json(std::string json_text) = 0;
  virtual void reject_json(std::string json_text) = 0;
};

// One command call from the page: name, arguments and a reply that is
// answered exactly once (later answers are ignored). Copyable; copies share
// the reply, so a task may carry it to another thread.
class Invoke {
 public:
  Invoke(std::string command, Json args, std::shared_ptr<InvokeResolver> resolver, AppHandlePtr app);

  const std::string& command() const;
  // The arguments object (an empty object when none were given).
  const Json& args() const;
  // Null when the framework cannot supply the handle.
  const AppHandlePtr& app() const;

  void resolve(const Json& value) const;
  void resolve(const OrderedJson& value) const;
  // The same for a value the caller gives up: it is freed as soon as it is
  // written, before the reply travels (a large reply is not held twice).
  void resolve(OrderedJson&& value) const;
  // Rejects with `error_text` as a JSON string.
  void reject(const std::string& error_text) const;
  bool answered() const;

 private:
  struct State;
  bool claim() const;
  template <class J>
  void resolve_any(const J& value) const;
  std::shared_ptr<State> state_;
};

// The text of the framework's own rejection for a command nobody handles.
std::string command_not_found_error(const std::string& command);

// ---- Builder and event loop ---------------------------------------------

struct AppDefinition {
  // Names the page's own data and cache folders.
  std::string identifier;
  std::vector<WindowDefinition> windows;
  // Whether the page gets the global API object before its own scripts.
  bool with_global_api_object = true;
  // PNG bytes of the default window icon; empty = no icon.
  std::string window_icon_png;
  // Answers every request of the program's own scheme.
  AssetSource assets;
  // Called on the event-loop thread for every invoke; false = not handled,
  // and the framework rejects with `command_not_found_error`.
  std::function<bool(Invoke)> command_handler;
  // Window drag-and-drop events of the window "main" (event-loop thread).
  std::function<void(const AppHandlePtr&, const DragDropEvent&)> drag_drop_handler;
  // Runs once on the event-loop thread after the windows exist, before any
  // other event.
  std::function<Status(const AppHandlePtr&)> setup;
  std::function<void(const AppHandlePtr&, const RunEvent&)> run_event_handler;
  // Called before the window exists, once, where the desktop's settings are
  // ones GTK cannot take: the start waits for settings it can, and this
  // hears why.
  std::function<void(const std::string& why)> start_waits_for_settings;
  // End-to-end test seam, empty in normal runs: a script added to the page
  // at document start after the global API object, and the file that its
  // messages (window.webkit.messageHandlers.zarvelTest) are appended to, one
  // line each.
  std::string test_script;
  std::string test_report_path;
};

class Application {
 public:
  virtual ~Application() = default;
  // Runs the event loop on the calling (main) thread; ends the process.
  [[noreturn]] virtual void run() = 0;
  virtual AppHandlePtr handle() = 0;
};

// Sets what the framework and its web processes read from the environment
// as they start. First thing in main, before the program starts a thread
// of its own or the framework's; one thread runs already (JavaScriptCore's,
// started as its library loads), so the environment is replaced in one
// step, never rewritten under a reader.
void prepare_framework_environment();

// Builds the application (the real framework): display, web context, asset
// scheme. Fails with the framework's error text, e.g. when no display can be
// opened.
Result<std::unique_ptr<Application>> build_application(AppDefinition definition);

}  // namespace zarvel
