// The settings a desktop announces over XSETTINGS: the manager window's
// _XSETTINGS_SETTINGS property, read as its format lays it out (a byte
// order, a serial, then each setting's type, name, serial and value).
//
// Pure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace zarvel {

// The integer settings of a _XSETTINGS_SETTINGS property, by name (such as
// "Gdk/WindowScalingFactor" or "Xft/DPI", the latter in 1024ths of a dot
// per inch); strings and colours are stepped over. None where the
// property is cut short or not of that format.
std::optional<std::map<std::string, int32_t>> xsettings_integers(std::span<const uint8_t> property);

}  // namespace zarvel
