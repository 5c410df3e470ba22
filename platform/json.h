// The JSON types of the host.
//
// `Json` keeps object members sorted by key (used for cached event payloads and
// command arguments); `OrderedJson` keeps insertion order (one-shot records,
// whose members go out in the order their record lists them).
#pragma once

#include <nlohmann/json.hpp>

#include "platform/json_fwd.h"

namespace zarvel {

// Serialises with non-ASCII escaped, so the text can be put into a script.
// Returns false when the value holds invalid UTF-8 (nothing is built then).
template <class J>
bool dump_json(const J& value, std::string* out) {
  try {
    *out = value.dump(-1, ' ', /*ensure_ascii=*/true);
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace zarvel
