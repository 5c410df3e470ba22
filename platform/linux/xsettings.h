// The settings a desktop announces over XSETTINGS: the manager window's
// _XSETTINGS_SETTINGS property, read as its format lays it out (a byte
// order, a serial, then each setting's type, name, serial and value), and
// as GDK reads it, so that the answer is what GDK will make of it.
//
// Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/result.h"

namespace zarvel {

// The integer setting `name` (such as "Gdk/WindowScalingFactor", or
// "Xft/DPI" in 1024ths of a dot per inch) as GDK takes it from `property`.
// None where GDK keeps what it had: the property names no integer by that
// name, or names twice a setting that GDK stores (GDK then takes none of
// it; names it does not store may come any number of times). Names are
// compared up to a NUL byte, where GDK cuts them.
//
// An Error, saying why, where GDK cannot read the property safely: cut
// short, of no byte order, holding a setting of a type it does not know
// (GDK goes on without that setting's value, misreading all that follows),
// or a colour (GDK reads none without a critical warning, and keeps none
// it can read).
Result<std::optional<int32_t>> xsettings_integer(std::span<const uint8_t> property, std::string_view name);

}  // namespace zarvel
