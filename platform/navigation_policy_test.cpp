/*
 * Checks the origin test by itself, then the navigation verdict built on it. The first table
 * varies the spelling of the URL; the second combines URLs with targets, causes and a redirect.
 * Both are plain tables run in one loop, and no web view is needed.
 */
#include "platform/navigation_policy.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(ProgramOrigin, is_exactly_the_scheme_and_host) {
  struct Case {
    const char* url;
    bool ours;
  } cases[] = {
      {"zarvel://localhost/index.html", true},
      {"zarvel://localhost/js/panels/media.js?x=1#y", true},
      {"zarvel://localhost", true},
      {"ZARVEL://LocalHost/index.html", true},
      {"zarvel://localhost.example.com/index.html", false},
      {"zarvel://localhost:8080/index.html", false},
      {"zarvel://user@localhost/index.html", false},
      {"zarvel://other/index.html", false},
      {"zarvel:localhost/index.html", false},
      {"zarvel:///index.html", false},
      {"zarvelx://localhost/index.html", false},
      {"http://localhost/index.html", false},
      {"http://127.0.0.1:8000/zarvel://localhost/", false},
      {"https://example.com/?u=zarvel://localhost/", false},
      {"file:///home/u/index.html", false},
      {"data:text/html,zarvel://localhost/", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_program_origin(c.url), c.ours) << c.url;
}

TEST(NavigationPolicy, view_loads_only_the_program_origin_whatever_the_cause) {
  using C = NavigationCause;
  using T = NavigationTarget;
  const NavigationVerdict load = NavigationVerdict::kLoad, refuse = NavigationVerdict::kRefuse;
  // The same causes appear with both verdicts: a reload of the program's page loads, a reload of
  // another site is refused. That pins the verdict to the URL and target, not the cause.
  struct Case {
    const char* url;
    T target;
    C cause;
    bool redirect;
    NavigationVerdict verdict;
  } cases[] = {
      // The start page, the tray's reload, history inside the page.
      {"zarvel://localhost/index.html", T::kThisView, C::kOther, false, load},
      {"zarvel://localhost/index.html", T::kThisView, C::kReload, false, load},
      {"zarvel://localhost/index.html#settings", T::kThisView, C::kBackForward, false, load},
      {"zarvel://localhost/index.html", T::kThisView, C::kLinkClicked, false, load},
      {"zarvel://localhost/index.html", T::kThisView, C::kFormSubmitted, false, load},
      // A dropped link or file, a script's location change, a click, a form,
      // a redirect, history: all lead away from the island.
      {"http://127.0.0.1:8123/", T::kThisView, C::kOther, false, refuse},
      {"file:///home/u/notes.txt", T::kThisView, C::kOther, false, refuse},
      {"https://example.com/", T::kThisView, C::kLinkClicked, false, refuse},
      {"http://127.0.0.1:8123/form", T::kThisView, C::kFormSubmitted, false, refuse},
      {"http://127.0.0.1:8123/form", T::kThisView, C::kFormResubmitted, false, refuse},
      {"https://example.com/", T::kThisView, C::kOther, true, refuse},
      {"https://example.com/", T::kThisView, C::kBackForward, false, refuse},
      {"https://example.com/", T::kThisView, C::kReload, false, refuse},
      {"about:blank", T::kThisView, C::kOther, false, refuse},
      {"data:text/html,<p>x</p>", T::kThisView, C::kOther, false, refuse},
      // No window is ever opened, not even for the program's own page.
      {"https://example.com/", T::kNewWindow, C::kLinkClicked, false, refuse},
      {"zarvel://localhost/index.html", T::kNewWindow, C::kOther, false, refuse},
      {"about:blank", T::kNewWindow, C::kOther, false, refuse},
  };
  for (const Case& c : cases) {
    // The braces fill NavigationRequest in the order its fields are declared, so a reordering
    // there must be followed here. The casts are needed for the message because a scoped enum has
    // no stream output of its own.
    EXPECT_EQ(decide_navigation({c.url, c.target, c.cause, c.redirect}), c.verdict)
        << c.url << " target " << static_cast<int>(c.target) << " cause " << static_cast<int>(c.cause);
  }
}

}  // namespace
}  // namespace zarvel
