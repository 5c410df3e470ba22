/*
 * Stands in for the window, the app and the command resolver, keeping what the code under test did
 * so the test can read it back. Window calls go through record, which notes the call and decides
 * whether it fails; state changes or a value is returned only after it says Ok. The app keeps
 * events, exit codes and trays, and the resolver keeps answers as JSON text. Each object guards
 * its fields with its own public `mu`, and the snapshot methods return copies taken under it.
 */
#include "platform/fake/fake_framework.h"

#include <algorithm>

#include "platform/json.h"

namespace zarvel {
namespace {

// How much of [a0, a1) lies in [b0, b1).
int64_t overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  // Ranges that only touch share nothing, and a gap would come out negative, hence the floor of 0.
  // [0, 100) and [60, 200) share 100 - 60 = 40.
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

// The caller must hold `mu`. `call` is the recorded text with its arguments, `name` the bare key
// looked up in `failing`, so one entry fails a method whatever its arguments. A failed call is
// recorded too.
Status FakeWindow::record(const std::string& call, const std::string& name) {
  calls.push_back(call);
  if (failing.count(name)) return Error{"fake failure: " + name};
  return Status::Ok();
}

std::vector<std::string> FakeWindow::calls_snapshot() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

Status FakeWindow::show() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("show", "show");
  // A scripted failure leaves the old state standing, as in the setters below.
  if (s.ok()) visible = true;
  return s;
}

Status FakeWindow::hide() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("hide", "hide");
  if (s.ok()) visible = false;
  return s;
}

Status FakeWindow::set_focus() {
  std::lock_guard<std::mutex> lock(mu);
  return record("set_focus", "set_focus");
}

Status FakeWindow::set_ignore_cursor_events(bool ignore) {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record(std::string("set_ignore_cursor_events(") + (ignore ? "true" : "false") + ")",
                    "set_ignore_cursor_events");
  if (s.ok()) ignore_cursor = ignore;
  return s;
}

Status FakeWindow::set_input_island(std::optional<PageRect> rect) {
  std::lock_guard<std::mutex> lock(mu);
  std::string shown = rect ? std::to_string(rect->x) + "," + std::to_string(rect->y) + " " +
                                 std::to_string(rect->width) + "x" + std::to_string(rect->height)
                           : "none";
  Status s = record("set_input_island(" + shown + ")", "set_input_island");
  // An empty rect is stored as well: it clears the island and is recorded as "none".
  if (s.ok()) input_island = rect;
  return s;
}

Status FakeWindow::set_always_on_top(bool on) {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record(std::string("set_always_on_top(") + (on ? "true" : "false") + ")", "set_always_on_top");
  if (s.ok()) always_on_top = on;
  return s;
}

Status FakeWindow::set_over_full_screen(bool over) {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record(std::string("set_over_full_screen(") + (over ? "true" : "false") + ")", "set_over_full_screen");
  if (s.ok()) over_full_screen = over;
  return s;
}

Result<PhysicalPosition> FakeWindow::outer_position() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("outer_position", "outer_position");
  if (!s.ok()) return Error{s.error()};
  return position;
}

Result<PhysicalSize> FakeWindow::outer_size() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("outer_size", "outer_size");
  if (!s.ok()) return Error{s.error()};
  return size;
}

Status FakeWindow::set_outer_position(PhysicalPosition p) {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("set_outer_position(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")",
                    "set_outer_position");
  if (s.ok()) position = p;
  return s;
}

Result<double> FakeWindow::scale_factor() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("scale_factor", "scale_factor");
  if (!s.ok()) return Error{s.error()};
  return scale;
}

Result<std::optional<MonitorInfo>> FakeWindow::current_monitor() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("current_monitor", "current_monitor");
  if (!s.ok()) return Error{s.error()};
  std::optional<MonitorInfo> best;
  int64_t best_area = 0;
  for (const MonitorInfo& m : monitors) {
    // The sums are made in 64 bits so that a large position plus a size does not wrap at 32.
    const int64_t across = overlap(position.x, position.x + int64_t{size.width}, m.position.x,
                                   m.position.x + int64_t{m.size.width});
    const int64_t down = overlap(position.y, position.y + int64_t{size.height}, m.position.y,
                                 m.position.y + int64_t{m.size.height});
    // Picks the monitor showing most of the window. A 300x100 window at x 1800 across two
    // 1920-wide monitors side by side covers 120 * 100 = 12000 on the first and 180 * 100 = 18000
    // on the second, which wins. On a tie the earlier one stays, and a window outside all monitors
    // gives an empty value, not an error.
    if (across * down > best_area) best = m, best_area = across * down;
  }
  return best;
}

Result<std::optional<MonitorInfo>> FakeWindow::primary_monitor() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("primary_monitor", "primary_monitor");
  if (!s.ok()) return Error{s.error()};
  for (const MonitorInfo& m : monitors) {
    if (m.primary) return std::optional<MonitorInfo>(m);
  }
  // No monitor marked primary is a successful empty answer; an error comes only from `failing`.
  return std::optional<MonitorInfo>();
}

Result<NativeWindowId> FakeWindow::native_handle() {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("native_handle", "native_handle");
  if (!s.ok()) return Error{s.error()};
  return native_id;
}

Status FakeWindow::eval(const std::string& script) {
  std::lock_guard<std::mutex> lock(mu);
  Status s = record("eval", "eval");
  if (s.ok()) scripts.push_back(script);
  return s;
}

FakeApp::FakeApp() : window(std::make_shared<FakeWindow>("main")) {}

std::vector<EmittedEvent> FakeApp::emitted_snapshot() {
  std::lock_guard<std::mutex> lock(mu);
  return emitted;
}

std::vector<std::string> FakeApp::payloads_of(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu);
  std::vector<std::string> out;
  for (const auto& e : emitted) {
    if (e.name == name) out.push_back(e.payload);
  }
  return out;
}

std::shared_ptr<Window> FakeApp::get_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mu);
  // A null `window` is answered like an unknown label.
  if (window && window->label() == label) return window;
  return nullptr;
}

Status FakeApp::emit(const std::string& event, const std::string& payload_json) {
  std::lock_guard<std::mutex> lock(mu);
  // A failed emit leaves no trace in `emitted`, unlike a failed window call, which stays in
  // `calls`.
  if (fail_emit) return Error{"fake emit failure"};
  emitted.push_back({event, payload_json});
  return Status::Ok();
}

void FakeApp::exit(int code) {
  std::lock_guard<std::mutex> lock(mu);
  exit_codes.push_back(code);
}

std::optional<RgbaImage> FakeApp::default_window_icon() {
  std::lock_guard<std::mutex> lock(mu);
  return icon;
}

Status FakeApp::build_tray(const TraySpec& spec) {
  std::lock_guard<std::mutex> lock(mu);
  ++tray_attempts;
  // Each attempt uses up one scripted result, and once none are left every build succeeds. With
  // two errors scripted, the third attempt builds the tray: `tray_attempts` is 3 and `trays_built`
  // holds one.
  if (!tray_results.empty()) {
    Status s = tray_results.front();
    tray_results.erase(tray_results.begin());
    if (!s.ok()) return s;
  }
  trays_built.push_back(spec);
  return Status::Ok();
}

void FakeApp::lose_tray() {
  // The listener is copied out and called after `mu` is released, since it may well call
  // build_tray, which takes the same lock. Only the latest tray's listener is told, and without a
  // tray nothing happens.
  std::function<void()> on_lost;
  {
    std::lock_guard<std::mutex> lock(mu);
    if (!trays_built.empty()) on_lost = trays_built.back().on_lost;
  }
  if (on_lost) on_lost();
}

void FakeResolver::resolve_json(std::string json_text) {
  std::lock_guard<std::mutex> lock(mu);
  // Answers are appended, not replaced, so a test can notice a command that answers twice.
  resolved.push_back(std::move(json_text));
}

void FakeResolver::reject_json(std::string json_text) {
  std::lock_guard<std::mutex> lock(mu);
  rejected.push_back(std::move(json_text));
}

bool FakeResolver::answered() {
  std::lock_guard<std::mutex> lock(mu);
  return !resolved.empty() || !rejected.empty();
}

std::string FakeResolver::error_text() {
  std::lock_guard<std::mutex> lock(mu);
  if (rejected.empty()) return "";
  // The false turns off parse exceptions: text that is not JSON comes back as a discarded value,
  // which is no string, and the raw text is returned. A JSON string loses its quotes, while an
  // object is returned as its text.
  Json j = Json::parse(rejected.front(), nullptr, false);
  return j.is_string() ? j.get<std::string>() : rejected.front();
}

Json FakeResolver::value() {
  std::lock_guard<std::mutex> lock(mu);
  // Null also stands for "not resolved", so it takes answered() or `resolved` to tell that from a
  // command that resolved with null.
  if (resolved.empty()) return nullptr;
  return Json::parse(resolved.front(), nullptr, false);
}

FakeInvoke make_fake_invoke(const std::string& command, Json args, AppHandlePtr app) {
  auto resolver = std::make_shared<FakeResolver>();
  // The invoke and the returned struct share one resolver, so the test reads there what the
  // command answered.
  return FakeInvoke{Invoke(command, std::move(args), resolver, std::move(app)), resolver};
}

}  // namespace zarvel
