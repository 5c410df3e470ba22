#include "config/asset_response.h"

namespace zarvel {

AssetResponse respond_to_asset_request(const AssetTable& table, std::string_view path,
                                       const std::string& content_security_policy) {
  AssetResponse r;
  std::optional<ServedAsset> asset = table.lookup(path);
  if (!asset) {
    r.status = 404;
    r.reason = "Not Found";
    r.content_type = "text/plain; charset=utf-8";
    r.body = "not found: " + std::string(path);
  } else {
    r.status = 200;
    r.reason = "OK";
    r.content_type = std::move(asset->content_type);
    r.body = std::move(asset->bytes);
  }
  // Every answer carries the policy: a page must never run with less than it.
  if (!content_security_policy.empty()) r.headers.emplace_back("Content-Security-Policy", content_security_policy);
  return r;
}

}  // namespace zarvel
