// Small image and path helpers shared by everything that sends images to the
// front end: Base64, data URLs, MIME sniffing and %NAME% expansion.
//
// Free functions without shared state: safe from any thread. None can fail.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace zarvel {

// RFC 4648 standard alphabet, "=" padding, no line breaks.
std::string base64_encode(std::span<const uint8_t> bytes);

// "data:" + mime + ";base64," + Base64 of the bytes.
std::string data_url(std::string_view mime, std::span<const uint8_t> bytes);

// "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp" or
// "image/svg+xml" from the leading bytes; nothing when they are none of these.
std::optional<std::string> sniff_image_mime(std::span<const uint8_t> bytes);

// The value of an environment variable; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
// The environment of this process, as `os` reads it.
EnvLookup environment_of(Os& os);

// Every %NAME% naming a variable that `env` knows (an empty `env` knows
// none), with a valid UTF-8 value, is replaced by that value; everything else
// (unknown names, "%%", a lone "%") stays as it is. Inserted values are not
// scanned again.
std::string expand_env_vars(std::string_view text, const EnvLookup& env);

}  // namespace zarvel
