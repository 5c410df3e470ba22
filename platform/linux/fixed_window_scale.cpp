#include "platform/linux/fixed_window_scale.h"

#include <cstdlib>

namespace zarvel {

bool window_scale_fixed_by_user() { return std::getenv("GDK_SCALE") != nullptr; }

}  // namespace zarvel
