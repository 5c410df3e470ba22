// The host's JSON type names without the JSON library itself: for headers
// that only pass values by reference. Units that build, read or write JSON
// include platform/json.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace zarvel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace zarvel
