/*
 * Starts a child process that reports brightness and turns its output into events.
 * brightness_watch launches it, puts the child in the shared BRIGHTNESS_HELPER and then blocks in
 * read_brightness_lines, which cuts the byte stream into lines and emits those that parse.
 */
#include "monitors/brightness.h"

#include <string>

#include "core/event_cache.h"
#include "core/exit.h"
#include "core/log.h"
#include "platform/json.h"
#include "platform/services.h"
#include "platform/utf8.h"

namespace zarvel {

std::optional<int32_t> parse_brightness_line(std::string_view line) {
  std::string_view text = trim_unicode_white_space(line);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing. The bound is one above
    // INT32_MAX so that "-2147483648" gets through; the range check below rejects the same digits
    // without the minus.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

Json brightness_state_json(int32_t value) {
  return Json{{"supported", value >= 0}, {"value", value < 0 ? 0 : value}};
}

void read_brightness_lines(ByteStream& output, const AppHandlePtr& app) {
  std::string pending;
  std::string chunk(kBrightnessReadSize, '\0');
  for (;;) {
    auto got = output.read(chunk.data(), chunk.size());
    if (!got.ok() || got.value() == 0) return;
    pending.append(chunk.data(), got.value());
    size_t start = 0;
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string_view line(pending.data() + start, nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!is_valid_utf8(line)) return;
      if (auto value = parse_brightness_line(line)) emit_cached(app, "brightness", brightness_state_json(*value));
    }
    // Keeps the unfinished line for the next read: "5" followed by "7\r\n" gives 57.
    pending.erase(0, start);
  }
}

void brightness_watch(BrightnessReaderLauncher& launcher, uint32_t own_pid, const AppHandlePtr& app) {
  auto started = launcher.start(own_pid);
  if (!started.ok()) {
    append_log_line("brightness helper failed: " + started.error());
    return;
  }
  std::unique_ptr<ByteStream> output = std::move(started.value().output);
  {
    // The lock covers only the store; held through the blocking read, it would keep out everyone
    // else who needs the child.
    std::lock_guard<std::mutex> lock(BRIGHTNESS_HELPER.mu);
    BRIGHTNESS_HELPER.child = std::move(started.value().child);
  }
  read_brightness_lines(*output, app);
}

void brightness_watch_loop(const PlatformServices& env, AppHandlePtr app) {
  brightness_watch(*env.brightness_reader, env.desktop->current_process_id(), app);
}

}  // namespace zarvel
