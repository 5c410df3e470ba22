#include "platform/linux/fixed_window_scale.h"

#include <cstdlib>

namespace zarvel {

namespace {

// Read before main runs: the program sets GDK_SCALE for itself as it starts.
const bool kFixedByUser = std::getenv("GDK_SCALE") != nullptr;

}  // namespace

bool window_scale_fixed_by_user() { return kFixedByUser; }

}  // namespace zarvel
