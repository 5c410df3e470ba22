// Work for the event loop's own thread, for later.
//
// Internal to platform/gtk/; loop thread only.
#pragma once

#include <functional>

namespace zarvel {

// Runs `fn` once on the loop: after `ms`, or with 0 as soon as the loop is
// idle, after GTK's drawing.
void run_on_loop_later(unsigned ms, std::function<void()> fn);

}  // namespace zarvel
