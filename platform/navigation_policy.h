// What the web view of the window "main" may show: only the program's own
// pages, served from its scheme under one fixed host. Every navigation
// elsewhere (a dropped link or file, a link click, a script's location
// change, a form, a redirect) and every new window is refused, so no other
// document can take the island's place or the bridge that commands the host.
//
// Pure decisions over plain values; safe from any thread.
#pragma once

#include <string_view>

namespace zarvel {

// The program's origin. The host part must never change between versions:
// the page's stored data belongs to the origin.
inline constexpr std::string_view kProgramScheme = "zarvel";
inline constexpr std::string_view kProgramHost = "localhost";

// True when `url` is on the program's scheme and host, with no port or user
// part ("zarvel://localhost/..."); scheme and host compare without case.
bool is_program_origin(std::string_view url);

// Where the navigation would show its document: in the view itself (its main
// frame or a frame inside it; the web view does not say which) or in a new
// window (window.open, target=_blank).
enum class NavigationTarget { kThisView, kNewWindow };

// What started the navigation, as the web view reports it.
enum class NavigationCause { kLinkClicked, kFormSubmitted, kBackForward, kReload, kFormResubmitted, kOther };

struct NavigationRequest {
  std::string_view url;
  NavigationTarget target = NavigationTarget::kThisView;
  NavigationCause cause = NavigationCause::kOther;
  bool redirect = false;
};

enum class NavigationVerdict { kLoad, kRefuse };

// The view loads the program's own origin whatever the cause; everything else
// is refused, and no navigation ever opens a window.
NavigationVerdict decide_navigation(const NavigationRequest& request);

}  // namespace zarvel
