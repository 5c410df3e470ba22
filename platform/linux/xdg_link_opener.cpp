#include "platform/linux/xdg_link_opener.h"

namespace zarvel {

std::optional<int> XdgLinkOpener::open(const std::string& url) {
  constexpr int kNotFound = 2;
  constexpr int kNoHandler = 31;
  SpawnRequest request;
  request.program = "xdg-open";
  request.args = {url};
  request.discard_output = true;
  Result<std::optional<int>> ran = launcher_.run_and_wait(request, kOpenerTimeout);
  if (!ran.ok()) return kNoHandler;
  if (!ran.value() || *ran.value() == 0) return std::nullopt;
  return *ran.value() == kNotFound ? kNotFound : kNoHandler;
}

}  // namespace zarvel
