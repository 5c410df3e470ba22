/*
 * Gives each backlight device its share of a percentage, through the login session first and
 * through the device's own file where that fails. set_percent walks the folder, works out a raw
 * value per device and succeeds once any of them has taken it; otherwise it reports the reasons of
 * the last device that refused. The session's route is a function handed to the constructor, with
 * the logind call as its default.
 */
#include "platform/linux/backlight_setter.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

constexpr int kLogindTimeoutMs = 1000;

Status write_device_file(const std::filesystem::path& device, uint64_t value) {
  std::ofstream out(device / "brightness");
  if (out) out << value << '\n';
  // Pushes the number out now, so that a refusal by the device shows in the stream's state before
  // it is checked.
  out.flush();
  // A failed stream may leave errno at 0; EACCES then serves as the reason.
  if (!out) return Error{errno_text(errno ? errno : EACCES) + ": " + (device / "brightness").string()};
  return Status::Ok();
}

// Takes over the error and frees it, so the caller must not use it afterwards.
std::string take_message(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

Status set_brightness_through_logind(const std::string& device, uint32_t value) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) return Error{take_message(error)};
  // GLib's shared connection would end the whole process should the system
  // bus go away; nothing else here holds it, so a closed one is replaced on
  // the next call.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  // Blocks the caller for up to kLogindTimeoutMs. The call takes over the floating parameters made
  // by g_variant_new, so only the reply needs releasing.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session",
      "SetBrightness", g_variant_new("(ssu)", "backlight", device.c_str(), value), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kLogindTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) return Error{take_message(error)};
  g_variant_unref(reply);
  return Status::Ok();
}

Status BacklightSetter::set_percent(uint8_t percent) {
  const uint64_t clamped = std::min<uint8_t>(percent, 100);
  std::string failure = "no backlight device";
  bool set = false;
  std::error_code ec;
  // The error code form ends the loop instead of throwing; with a missing folder the failure text
  // stays "no backlight device".
  for (std::filesystem::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream max_file(it->path() / "max_brightness");
    uint64_t max = 0;
    // A device whose maximum is missing, not a number or zero is passed over and leaves no reason
    // behind.
    if (!(max_file >> max) || max == 0) continue;
    // Adding 50 rounds to the nearest step: 50 % of 255 is (12750 + 50) / 100 = 128.
    const uint64_t value = (max * clamped + 50) / 100;
    Status through_session = session_(it->path().filename().string(), static_cast<uint32_t>(value));
    if (through_session.ok()) {
      set = true;
      continue;
    }
    Status written = write_device_file(it->path(), value);
    if (written.ok()) {
      set = true;
      continue;
    }
    failure = through_session.error() + "; " + written.error();
  }
  if (set) return Status::Ok();
  return Error{"couldn't set the brightness: " + failure};
}

}  // namespace zarvel
