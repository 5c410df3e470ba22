// The files packed into the executable at build time by tools/pack_assets:
// every file under frontend/ and the icon artwork under config/icons/. The
// definitions are generated into the build folder.
//
// Plain constant data; safe from any thread.
#pragma once

#include <vector>

#include "config/application_config.h"

namespace zarvel {

std::vector<PackedAsset> packed_front_end_assets();
std::vector<PackedAsset> packed_icon_assets();

}  // namespace zarvel
