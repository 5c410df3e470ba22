// Milliseconds since the last keyboard or mouse input on the X display, from
// the screen-saver extension; nothing without a display or the extension.
// Each calling thread opens its own connection once.
#pragma once

#include <cstdint>
#include <optional>

namespace zarvel {

std::optional<uint64_t> x11_idle_ms();

}  // namespace zarvel
