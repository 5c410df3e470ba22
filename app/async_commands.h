// The asynchronous commands, each a task on the blocking pool: work that can
// take seconds, and everything that waits for another process, the bus or
// the network, so the event loop never waits for it. How each task reads its
// arguments and which body it hands to the pool, with the reply's JSON form.
//
// Threads: the preparers run on a pool thread (tasks.h).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "app/tasks.h"
#include "platform/services.h"

namespace zarvel {

// One asynchronous command: its name, how its task reads the arguments and
// which body it runs, and how many of its calls may run at once (0: the
// pool's limit).
struct AsyncCommand {
  std::string_view name;
  Result<TaskBody> (*prepare)(const PlatformServices& env, const Invoke& invoke);
  size_t family_limit = 0;
};

// Every asynchronous command, one row each.
std::span<const AsyncCommand> async_commands();

// Starts the task of the invoke's command, which must be one of
// `async_commands()`; the task answers the invoke.
void start_async_command(const PlatformServices& env, const Invoke& invoke);

// The link test of `open_url` on the trimmed text: "https://" in lower case
// and a host, 8 to 2047 bytes, printable ASCII only and none of
// " < > \ ^ ` { | }.
bool is_openable_https_url(std::string_view url);

inline constexpr const char* kOnlyHttpsError = "only https links can be opened";

}  // namespace zarvel
