// The display text of a system error number ("No such file or directory"),
// the one form in which errno values become error texts.
//
// Safe from any thread, unlike strerror, whose buffer may be shared.
#pragma once

#include <string>
#include <system_error>

namespace zarvel {

inline std::string errno_text(int error_number) { return std::generic_category().message(error_number); }

}  // namespace zarvel
