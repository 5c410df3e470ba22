// The brightness reader: a worker that starts the reader child (one value a
// line, written only on change) and turns each line into the cached event
// "brightness". The child sits in `BRIGHTNESS_HELPER` so that every exit
// path can stop it; stopping it ends the output and with it this worker.
//
// Threads: `brightness_watch_loop` is the worker's body; it blocks on the
// child's output and returns when that ends. The parser is pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/brightness_reader.h"
#include "platform/framework.h"
#include "platform/services.h"
#include "platform/json_fwd.h"

namespace zarvel {

// A line's value: trimmed, then a signed 32-bit decimal with an optional
// sign; nothing for anything else (empty, a lone sign, other characters,
// out of range).
std::optional<int32_t> parse_brightness_line(std::string_view line);

// {"supported": v >= 0, "value": max(v, 0)}
Json brightness_state_json(int32_t value);

inline constexpr size_t kBrightnessReadSize = 8192;

// Reads the child's output to its end, a read error or a line that is not
// valid UTF-8, emitting "brightness" for every line that parses.
void read_brightness_lines(ByteStream& output, const AppHandlePtr& app);

// Starts the reader, stores it in `BRIGHTNESS_HELPER` and reads its output.
// A start that fails is logged and ends the worker without an event.
void brightness_watch(BrightnessReaderLauncher& launcher, uint32_t own_pid, const AppHandlePtr& app);

void brightness_watch_loop(const PlatformServices& env, AppHandlePtr app);

}  // namespace zarvel
