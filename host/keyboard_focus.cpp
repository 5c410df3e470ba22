#include "host/keyboard_focus.h"

#include <optional>
#include <utility>

#include "core/command_args.h"
#include "core/over_full_screen.h"
#include "core/win.h"
#include "platform/json.h"

namespace zarvel {
namespace {

// The window that was active when the island took the focus.
std::optional<NativeWindowId> FOCUS_RETURN;

}  // namespace

void keyboard_focus(const PlatformServices& env, const Invoke& invoke) {
  auto take = arg_bool(invoke, "take");
  if (!take.ok()) return invoke.reject(take.error());
  auto window = main_window(invoke.app());
  if (!window) return invoke.reject("the window \"main\" does not exist");
  auto own = window->native_handle();
  std::optional<NativeWindowId> front = env.desktop->foreground_window();
  // Over a full-screen window the island holds the keys with no window
  // manager's word for it, and most then name no window active.
  const bool island_in_front = (own.ok() && front == own.value()) || (!front && island_over_full_screen());
  if (take.value()) {
    // A second take while the island has the focus keeps the first window.
    if (!island_in_front) FOCUS_RETURN = front;
    Status focused = window->set_focus();
    if (!focused.ok()) return invoke.reject(focused.error());
  } else {
    std::optional<NativeWindowId> back = std::exchange(FOCUS_RETURN, std::nullopt);
    if (back && island_in_front) env.windows->activate(*back);
  }
  invoke.resolve(Json(nullptr));
}

void forget_focus_return_for_testing() { FOCUS_RETURN.reset(); }

}  // namespace zarvel
