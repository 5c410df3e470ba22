#include "platform/linux/xdg_file_shell.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/errno_text.h"
#include "platform/linux/dbus_bus.h"
#include "platform/linux/xdg_link_opener.h"
#include "platform/thread.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// A relative path is made absolute, so that no path can start with "-" and
// be read as an option by the opener.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

Status spawn_opener(ProcessLauncher& launcher, const std::string& target) {
  SpawnRequest request;
  request.program = "xdg-open";
  request.args = {target};
  return launcher.spawn_detached(request);
}

}  // namespace

std::string file_uri_of(const std::string& absolute_path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolute_path) {
    if (std::isalnum(c) || std::strchr("-._~/", c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

XdgFileShell::XdgFileShell(ProcessLauncher& launcher, ShowItems show_items)
    : launcher_(launcher), show_items_(std::move(show_items)) {}

Status XdgFileShell::open(const std::string& path, LateFailure late) {
  const std::string abs = absolute_path(path);
  std::error_code ec;
  if (!fs::exists(fs::status(abs, ec))) return Error{errno_text(ENOENT)};
  // Only the 2 of a file gone meanwhile comes without words.
  auto text_of = [](const LaunchFailure& failure) { return failure.text.empty() ? errno_text(ENOENT) : failure.text; };
  LateLaunchFailure late_failure;
  if (late) late_failure = [late = std::move(late), text_of](const LaunchFailure& failure) { late(text_of(failure)); };
  // The event loop asks, so nothing waits for xdg-open: all it says comes late.
  if (auto failure = open_with_xdg_open(launcher_, abs, std::move(late_failure), std::chrono::milliseconds(0))) {
    return Error{text_of(*failure)};
  }
  return Status::Ok();
}

Status XdgFileShell::reveal(const std::string& path) {
  return spawn_detached([this, path] { reveal_now(path); });
}

void XdgFileShell::reveal_now(const std::string& path) {
  const std::string abs = absolute_path(path);
  if (show_items_ && show_items_(file_uri_of(abs)).ok()) return;
  (void)spawn_opener(launcher_, fs::path(abs).parent_path().string());
}

// A connection of its own: GLib's shared one ends the whole process when the
// session bus goes away.
Status file_manager_show_items(const std::string& file_uri) {
  Result<GDBusConnection*> opened = open_private_bus(G_BUS_TYPE_SESSION);
  if (!opened.ok()) return Error{opened.error()};
  GDBusConnection* bus = opened.value();
  GError* error = nullptr;
  const gchar* uris[] = {file_uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 30'000, nullptr, &error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) {
    std::string text = error ? error->message : "no file manager";
    g_clear_error(&error);
    return Error{text};
  }
  g_variant_unref(reply);
  return Status::Ok();
}

}  // namespace zarvel
