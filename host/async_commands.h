// The seven asynchronous commands: how each task reads its arguments and
// which body it hands to the blocking pool, with the reply's JSON form.
//
// Threads: the preparers run on a pool thread (tasks.h).
#pragma once

#include <string_view>

#include "host/tasks.h"
#include "platform/services.h"

namespace zarvel {

// The task of an asynchronous command; null for any other name.
TaskPreparer async_command_task(const PlatformServices& env, std::string_view command);

}  // namespace zarvel
