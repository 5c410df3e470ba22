// A private GDBus connection to the session or system bus, made on first
// use and made again after the bus went away, with blocking calls that turn
// every failure into an error text.
//
// A private connection (not GLib's shared one) so that a bus that goes
// away never ends the process, and so that the monitors do not share a
// connection with anything else.
//
// Threads: one `DbusBus` per worker thread; GDBus itself does the I/O on its
// own thread, so blocking calls need no main loop on the caller's.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/result.h"

namespace zarvel {

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

inline constexpr int kDbusCallTimeoutMs = 2000;

class DbusBus {
 public:
  explicit DbusBus(GBusType type) : type_(type) {}
  ~DbusBus();
  DbusBus(const DbusBus&) = delete;
  DbusBus& operator=(const DbusBus&) = delete;

  // The open connection, connecting first when needed.
  Result<GDBusConnection*> connection();

  // A method call; `reply_type` (e.g. "(as)") is checked by GDBus; nullptr
  // accepts any. Takes ownership of a floating `params`.
  Result<VariantPtr> call(const char* dest, const char* path, const char* iface, const char* method,
                          GVariant* params, const char* reply_type);
  // One property's value (the variant unwrapped).
  Result<VariantPtr> get_property(const char* dest, const char* path, const char* iface, const char* name);

 private:
  GBusType type_;
  std::mutex mu_;
  GDBusConnection* conn_ = nullptr;
};

// The error's message, then freed.
std::string take_error_text(GError* error);

// Opens a new connection to the bus of `type`, not yet registered as shared.
Result<GDBusConnection*> open_private_bus(GBusType type);

}  // namespace zarvel
