// The host's one command handler: every invoke from the page arrives here
// by name. Short bodies answer before it returns; the slow commands
// start a task that answers later (tasks.h).
//
// Threads: called by the framework on the event-loop thread, one invoke
// after another.
#pragma once

#include "platform/framework.h"
#include "platform/services.h"

namespace zarvel {

// True when the name (exact, case-sensitive) is one of the program's
// commands; the invoke is then answered, now or by its task. False for any
// other name: the framework rejects it with its "not found" error.
bool dispatch_command(const PlatformServices& env, Invoke invoke);

}  // namespace zarvel
