#include "platform/linux/backlight_setter.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace zarvel {

void BacklightSetter::write_now(uint8_t percent) const {
  const uint64_t clamped = std::min<uint8_t>(percent, 100);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream max_file(it->path() / "max_brightness");
    uint64_t max = 0;
    if (!(max_file >> max) || max == 0) continue;
    std::ofstream out(it->path() / "brightness");
    if (out) out << (max * clamped + 50) / 100 << '\n';
  }
}

namespace {

void backlight_thread_entry(BacklightSetter setter, uint8_t percent) {
  try {
    setter.write_now(percent);
  } catch (...) {
    // A sysfs write that fails leaves the brightness as it was.
  }
}

}  // namespace

void BacklightSetter::set_percent(uint8_t percent) {
  try {
    std::thread(backlight_thread_entry, *this, percent).detach();
  } catch (const std::system_error&) {
    // No thread: the brightness stays as it was, like a helper that failed to start.
  }
}

}  // namespace zarvel
