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

// xdg-open is not waited for: all it says comes late.
constexpr std::chrono::milliseconds kNoWait{0};

// A relative path is made absolute, so that no path can start with "-" and
// be read as an option by the opener.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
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
  // The event loop asks, so nothing waits for xdg-open.
  if (auto failure = open_with_xdg_open_in_words(launcher_, abs, late, kNoWait)) return Error{*failure};
  return Status::Ok();
}

Status XdgFileShell::reveal(const std::string& path, LateFailure late) {
  return spawn_detached([this, path, late = std::move(late)] { reveal_now(path, late); });
}

void XdgFileShell::reveal_now(const std::string& path, const LateFailure& late) {
  const std::string abs = absolute_path(path);
  if (show_items_ && show_items_(file_uri_of(abs)).ok()) return;
  // The page had its answer when this thread started: a failure now is late too.
  auto failure = open_with_xdg_open_in_words(launcher_, fs::path(abs).parent_path().string(), late, kNoWait);
  if (failure && late) late(*failure);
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
