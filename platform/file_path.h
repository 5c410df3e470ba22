// Building paths as text for the `Files` interface.
//
// Free functions: safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

// `name` inside `folder` with one "/" between them; `name` alone when
// `folder` is empty.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace zarvel
