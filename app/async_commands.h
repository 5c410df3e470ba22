// The asynchronous commands, each a task on the blocking pool: work that can
// take seconds, and everything that waits for another process, the bus or
// the network, so the event loop never waits for it. How each task reads its
// arguments and which body it hands to the pool, with the reply's JSON form.
//
// Threads: the preparers run on a pool thread (tasks.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "app/tasks.h"
#include "platform/services.h"

namespace zarvel {

// The task of an asynchronous command; null for any other name.
TaskPreparer async_command_task(const PlatformServices& env, std::string_view command);
// How many calls of the command may run at once (0: the pool's limit).
size_t async_command_family_limit(std::string_view command);

// The link test of `open_url` on the trimmed text: "https://" in lower case
// and a host, 8 to 2047 bytes, printable ASCII only and none of
// " < > \ ^ ` { | }.
bool is_openable_https_url(std::string_view url);

inline constexpr const char* kOnlyHttpsError = "only https links can be opened";

}  // namespace zarvel
