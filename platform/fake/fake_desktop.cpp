/*
 * Answers window and process questions from fields the test fills, and records which windows are
 * raised, links opened and brightness values set. Every call takes its object's public `mu`, so a
 * test that changes the fields while another thread runs must hold it too. Lookups use find and
 * insert nothing: an unscripted id reads as no value or false.
 */
#include "platform/fake/fake_desktop.h"

namespace zarvel {

std::optional<NativeWindowId> FakeDesktop::foreground_window() {
  std::lock_guard<std::mutex> lock(mu);
  return foreground;
}

std::optional<uint32_t> FakeDesktop::window_process_id(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  // An unknown id and a known window whose `pid` was scripted empty give the same answer.
  return it == windows.end() ? std::nullopt : it->second.pid;
}

bool FakeDesktop::is_full_screen(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it != windows.end() && it->second.full_screen;
}

bool FakeDesktop::is_iconic(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it != windows.end() && it->second.iconic;
}

bool FakeDesktop::is_desktop_shell(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it != windows.end() && it->second.desktop_shell;
}

bool FakeDesktop::is_visible(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it != windows.end() && it->second.visible;
}

std::optional<ScreenRect> FakeDesktop::window_rect(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it == windows.end() ? std::nullopt : it->second.rect;
}

std::optional<WindowMonitor> FakeDesktop::window_monitor(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = windows.find(w);
  return it == windows.end() ? std::nullopt : it->second.monitor;
}

uint32_t FakeDesktop::current_process_id() {
  std::lock_guard<std::mutex> lock(mu);
  return own_pid;
}

std::optional<std::string> FakeDesktop::process_image_path(uint32_t pid) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = image_paths.find(pid);
  if (it == image_paths.end()) return std::nullopt;
  return it->second;
}

bool FakeDesktop::move_size_active() {
  std::lock_guard<std::mutex> lock(mu);
  return moving;
}

void FakeDesktop::raise_to_top(NativeWindowId w) {
  std::lock_guard<std::mutex> lock(mu);
  raised.push_back(w);
}

Status FakeLinkOpener::open(const std::string& url, LateFailure late_failure) {
  std::lock_guard<std::mutex> lock(mu);
  opened.push_back(url);
  // Stored before the failure check, so `opened[i]` and `late[i]` belong to the same call even
  // when it fails.
  late.push_back(std::move(late_failure));
  if (failure) return Error{*failure};
  return Status::Ok();
}

Status FakeBrightnessSetter::set_percent(uint8_t percent) {
  // Waits before taking `mu`; otherwise a held call would block the test from reading `values` or
  // changing `fail_with`. The percent is recorded only after the hold lets go.
  bus.pass();
  std::lock_guard<std::mutex> lock(mu);
  values.push_back(percent);
  if (fail_with) return Error{*fail_with};
  return Status::Ok();
}

}  // namespace zarvel
