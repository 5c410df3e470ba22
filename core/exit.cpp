#include "core/exit.h"

#include "core/command_args.h"
#include "platform/json.h"

namespace zarvel {

BrightnessHelperSlot BRIGHTNESS_HELPER;

void stop_brightness_helper() {
  std::unique_ptr<ChildProcess> child;
  std::lock_guard<std::mutex> lock(BRIGHTNESS_HELPER.mu);
  child = std::move(BRIGHTNESS_HELPER.child);
  if (!child) return;
  // A child that has already exited counts as stopped; any other failure
  // leaves it to notice on its own that its parent is gone.
  (void)child->terminate();
  child.reset();  // closes its handles and pipe ends, still under the lock
}

void app_exit(const AppHandlePtr& app, int code) {
  if (app) app->exit(code);
}

void quit_app(const PlatformServices& env, const Invoke& invoke) {
  if (!invoke.app()) {
    invoke.reject(missing_app_error(invoke));
    return;
  }
  stop_brightness_helper();
  app_exit(invoke.app(), 0);
  invoke.resolve(Json(nullptr));
}

}  // namespace zarvel
