// The content type of a file by its extension: one table for the assets the
// page loads and the files the shelf shows.
//
// Pure lookup, no state: safe from any thread.
#pragma once

#include <optional>
#include <string_view>

namespace zarvel {

// `ext` without its dot, ASCII case ignored ("PNG" is "png"); text types
// carry their charset ("text/css; charset=utf-8"). Nothing for an extension
// the table does not know.
std::optional<std::string_view> mime_type_for_extension(std::string_view ext);

}  // namespace zarvel
