/*
 * Splits a URL into scheme and authority by hand and loads it only when both are the program's own
 * and the target is this view; the cause and the redirect flag do not affect the verdict.
 */
#include "platform/navigation_policy.h"

#include "platform/text_case.h"

namespace zarvel {

bool is_program_origin(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || !equals_ignoring_ascii_case(url.substr(0, colon), kProgramScheme)) {
    return false;
  }
  std::string_view rest = url.substr(colon + 1);
  // "zarvel:localhost/index.html" ends here, having no authority.
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  // The whole authority must be the host: "localhost.example", "localhost:81"
  // and "user@localhost" are other origins.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return equals_ignoring_ascii_case(authority, kProgramHost);
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  // Decided before the URL is looked at, so the program's own pages are refused too.
  if (request.target == NavigationTarget::kNewWindow) return NavigationVerdict::kRefuse;
  return is_program_origin(request.url) ? NavigationVerdict::kLoad : NavigationVerdict::kRefuse;
}

}  // namespace zarvel
