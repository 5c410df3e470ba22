/*
 * Wraps a command handler so that a few test commands are answered here and the rest are passed
 * on, with true meaning the command was taken.
 */
#include "app/test_seam.h"

#include "core/thread_start.h"
#include "platform/json.h"

namespace zarvel {

std::function<bool(Invoke)> with_test_commands(std::function<bool(Invoke)> dispatch) {
  return [dispatch = std::move(dispatch)](Invoke invoke) {
    const std::string& cmd = invoke.command();
    if (cmd == "zarvel_test_echo") {
      invoke.resolve(invoke.args());
      return true;
    }
    if (cmd == "zarvel_test_emit") {
      AppHandlePtr app = invoke.app();
      if (!app) {
        invoke.reject("no application handle");
        return true;
      }
      const Json& a = invoke.args();
      std::string name = a.contains("name") && a["name"].is_string() ? a["name"].get<std::string>() : "zarvel-test";
      int count = a.contains("count") && a["count"].is_number_integer() ? a["count"].get<int>() : 1;
      // Everything is captured by value because the thread outlives this call. A count of 0 or
      // less emits nothing and is still sent back as the reply.
      Status started = start_guarded_thread([app, invoke, name, count] {
        for (int i = 0; i < count; ++i) (void)app->emit(name, std::to_string(i));
        invoke.resolve(Json(count));
      });
      if (!started.ok()) invoke.reject(started.error());
      return true;
    }
    if (cmd == "zarvel_test_exit") {
      invoke.resolve(Json(nullptr));
      if (invoke.app()) invoke.app()->exit(0);
      return true;
    }
    // An empty `dispatch` is allowed: unknown commands then count as not handled.
    return dispatch ? dispatch(std::move(invoke)) : false;
  };
}

}  // namespace zarvel
