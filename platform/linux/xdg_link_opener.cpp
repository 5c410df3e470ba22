#include "platform/linux/xdg_link_opener.h"

namespace zarvel {

std::optional<int> XdgLinkOpener::open(const std::string& url) {
  SpawnRequest request;
  request.program = "xdg-open";
  request.args = {url};
  request.discard_output = true;
  if (!launcher_.spawn_detached(request).ok()) return 31;
  return std::nullopt;
}

}  // namespace zarvel
