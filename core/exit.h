// The ways out of the running program and the one child process that must
// not outlive them: the brightness reader, kept in `BRIGHTNESS_HELPER`.
// `quit_app`, the tray's "quit" and the update's delayed exit stop it and
// then ask the event loop to end with exit code 0; the program's run-event
// handler (app/run_event.h) stops it again (a no-op by then) whenever the
// event loop ends.
//
// Threads: `stop_brightness_helper` is safe from any thread, any number of
// times. `quit_app` runs on the event-loop thread.
#pragma once

#include <memory>
#include <mutex>

#include "platform/child_process.h"
#include "platform/framework.h"
#include "platform/services.h"

namespace zarvel {

struct BrightnessHelperSlot {
  std::mutex mu;
  std::unique_ptr<ChildProcess> child;  // empty until the brightness reader starts one
};

extern BrightnessHelperSlot BRIGHTNESS_HELPER;

// Takes the child out of the slot and ends it; its handles are closed and it
// is not waited for. Failures are ignored.
void stop_brightness_helper();

// Asks the event loop to end the process with `code`; returns at once.
void app_exit(const AppHandlePtr& app, int code);

// The command: stops the helper, asks for exit code 0, replies null.
void quit_app(const PlatformServices& env, const Invoke& invoke);

}  // namespace zarvel
