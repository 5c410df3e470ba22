// Commands that exist only while the program runs under its end-to-end tests
// and benchmarks (ZARVEL_TEST_SCRIPT set): they exercise the framework's own
// paths (a reply from the event loop, a reply and events from a worker
// thread, an orderly exit) whatever the dispatcher handles.
//
// The returned handler runs on the event-loop thread like any command handler.
#pragma once

#include <functional>

#include "platform/framework.h"

namespace zarvel {

// "zarvel_test_echo" {..}: replies with its arguments.
// "zarvel_test_emit" {name, count}: a worker thread emits `name` with the
//   payloads 0..count-1 in order, then replies `count` from that thread.
// "zarvel_test_exit": asks the event loop to end the process with code 0.
// Everything else goes to `dispatch`.
std::function<bool(Invoke)> with_test_commands(std::function<bool(Invoke)> dispatch);

}  // namespace zarvel
