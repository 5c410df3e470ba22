// BrightnessSetter over the kernel's backlight devices: every device under
// the backlight folder gets the percentage of its own maximum. An ordinary
// user may not write the device files, so each device is first set through
// the login session (logind's Session.SetBrightness on the system bus, which
// grants it to the user at the seat) and only then by writing its file.
//
// Safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/brightness_setter.h"

namespace zarvel {

// Sets one backlight device's raw value; fails with the reason.
using BacklightRoute = std::function<Status(const std::string& device, uint32_t value)>;

// The login session's route (org.freedesktop.login1 on the system bus).
Status set_brightness_through_logind(const std::string& device, uint32_t value);

class BacklightSetter : public BrightnessSetter {
 public:
  explicit BacklightSetter(std::filesystem::path root = "/sys/class/backlight",
                           BacklightRoute session = set_brightness_through_logind)
      : root_(std::move(root)), session_(std::move(session)) {}

  // Succeeds when at least one device took the value; fails when there is
  // no device or none took it, with the last reason.
  Status set_percent(uint8_t percent) override;

 private:
  std::filesystem::path root_;
  BacklightRoute session_;
};

}  // namespace zarvel
