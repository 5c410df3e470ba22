// BrightnessSetter over the kernel's backlight class: every device under
// the backlight folder gets the percentage of its own maximum. Writing needs
// the rights the system grants (root or a udev rule); without them nothing
// changes. Writes run on a short-lived thread so the caller never waits on a
// slow driver. Safe from any thread.
#pragma once

#include <filesystem>

#include "platform/brightness_setter.h"

namespace zarvel {

class BacklightSetter : public BrightnessSetter {
 public:
  explicit BacklightSetter(std::filesystem::path root = "/sys/class/backlight") : root_(std::move(root)) {}
  void set_percent(uint8_t percent) override;
  // The write itself, on the calling thread (tests call it directly).
  void write_now(uint8_t percent) const;

 private:
  std::filesystem::path root_;
};

}  // namespace zarvel
