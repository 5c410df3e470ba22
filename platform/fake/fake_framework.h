// Fakes of the framework for tests: a scriptable window, an application
// handle that records emits, exits and tray builds, and a resolver that keeps
// the answer. Every request can be made to fail by name.
//
// Thread-safe: workers under test may call them from their own threads.
#pragma once

#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/framework.h"

namespace zarvel {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  // Scripted state (public so tests set it directly; guard with `mu` when a
  // worker thread runs concurrently).
  std::mutex mu;
  PhysicalPosition position;
  PhysicalSize size{720, 440};
  double scale = 1.0;
  // The screen's monitors. The current one is the monitor the window
  // overlaps most, as GDK answers (none: nothing); the primary one is the
  // monitor marked so.
  std::vector<MonitorInfo> monitors{MonitorInfo{"fake", {0, 0}, {1920, 1080}, 1.0, true}};
  NativeWindowId native_id = 0x4200001;
  bool visible = false;
  bool ignore_cursor = false;
  std::optional<PageRect> input_island;
  bool always_on_top = true;
  bool over_full_screen = false;
  // Request names ("show", "set_outer_position", ...) that fail with
  // "fake failure: <name>".
  std::set<std::string> failing;
  // Every request, in order, e.g. "set_ignore_cursor_events(true)".
  std::vector<std::string> calls;
  std::vector<std::string> scripts;

  std::vector<std::string> calls_snapshot();

  std::string label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status set_ignore_cursor_events(bool ignore) override;
  Status set_input_island(std::optional<PageRect> rect) override;
  Status set_always_on_top(bool on) override;
  Status set_over_full_screen(bool over) override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> outer_size() override;
  Status set_outer_position(PhysicalPosition p) override;
  Result<double> scale_factor() override;
  Result<std::optional<MonitorInfo>> current_monitor() override;
  Result<std::optional<MonitorInfo>> primary_monitor() override;
  Result<NativeWindowId> native_handle() override;
  Status eval(const std::string& script) override;

 private:
  Status record(const std::string& call, const std::string& name);
  std::string label_;
};

struct EmittedEvent {
  std::string name;
  std::string payload;  // JSON text
  bool operator==(const EmittedEvent&) const = default;
};

class FakeApp : public AppHandle {
 public:
  FakeApp();

  std::mutex mu;
  std::shared_ptr<FakeWindow> window;   // label "main"; reset to null for "no window"
  std::vector<EmittedEvent> emitted;
  bool fail_emit = false;
  std::vector<int> exit_codes;
  std::optional<RgbaImage> icon;
  // Each build_tray pops the front; an empty list means success.
  std::vector<Status> tray_results;
  std::vector<TraySpec> trays_built;
  int tray_attempts = 0;

  // As the framework does when the session bus goes away: tells the owner
  // of the icon built last that it is gone (its `on_lost`, on this thread).
  void lose_tray();

  std::vector<EmittedEvent> emitted_snapshot();
  // Emitted events with this name, payloads only.
  std::vector<std::string> payloads_of(const std::string& name);

  std::shared_ptr<Window> get_window(std::string_view label) override;
  Status emit(const std::string& event, const std::string& payload_json) override;
  void exit(int code) override;
  std::optional<RgbaImage> default_window_icon() override;
  Status build_tray(const TraySpec& spec) override;
  std::optional<std::string> post_error;  // when set, run_on_event_loop fails with it
  Status run_on_event_loop(std::function<void()> fn) override {
    if (post_error) return Error{*post_error};
    fn();
    return Status::Ok();
  }
  bool on_event_loop_thread() const override { return true; }
};

// Keeps the one answer of an invoke.
class FakeResolver : public InvokeResolver {
 public:
  std::mutex mu;
  std::vector<std::string> resolved;  // JSON texts
  std::vector<std::string> rejected;  // JSON texts

  void resolve_json(std::string json_text) override;
  void reject_json(std::string json_text) override;
  bool answered();
  // The rejection's error text (the JSON string decoded), or "" when none.
  std::string error_text();
  // The resolved value parsed, or null when none.
  Json value();
};

// An invoke of `command` with `args` whose answer lands in the returned
// resolver.
struct FakeInvoke {
  Invoke invoke;
  std::shared_ptr<FakeResolver> resolver;
};
FakeInvoke make_fake_invoke(const std::string& command, Json args, AppHandlePtr app = nullptr);

}  // namespace zarvel
