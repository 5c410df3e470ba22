// What the program's own URL scheme answers for one requested path: the
// packed file with its content type and the page's content-security policy,
// or a plain 404 for a path that is not in the table.
//
// Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/application_config.h"
#include "platform/asset_source.h"

namespace zarvel {

// `path` is the request's path, looked up exactly as it came ("/index.html").
AssetResponse respond_to_asset_request(const AssetTable& table, std::string_view path,
                                       const std::string& content_security_policy);

}  // namespace zarvel
