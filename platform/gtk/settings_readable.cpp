#include "platform/gtk/settings_readable.h"

#include <memory>
#include <utility>

#include "platform/gtk/loop_later.h"

namespace zarvel {
namespace {

struct SettingsWait {
  SettingsGate& gate;
  std::function<void()> then;
  bool done = false;
  bool timer_armed = false;
};

// True once `then` was called.
bool try_now(const std::shared_ptr<SettingsWait>& wait) {
  if (wait->done) return true;
  // Announcements still queued are seen first: the refusals among them
  // count, and the settings may not stand as they are read now.
  if (wait->gate.announcements_queued() || !wait->gate.verdict_now().ok()) return false;
  if (const std::optional<Clock::TimePoint> settled = wait->gate.settled_at()) {
    const Clock::TimePoint now = std::chrono::steady_clock::now();
    if (now < *settled) {
      if (!wait->timer_armed) {
        wait->timer_armed = true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*settled - now);
        run_on_loop_later(unsigned(left.count()) + 1, [wait] {
          wait->timer_armed = false;
          try_now(wait);
        });
      }
      return false;
    }
  }
  wait->done = true;
  wait->then();
  return true;
}

}  // namespace

bool when_settings_taken(SettingsGate& gate, std::function<void()> then) {
  auto wait = std::make_shared<SettingsWait>(SettingsWait{gate, std::move(then)});
  if (try_now(wait)) return false;
  gate.after_announcements([wait] { return try_now(wait); });
  return true;
}

}  // namespace zarvel
