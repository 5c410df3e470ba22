// Holds the web view to the program's own pages: every navigation and new
// window asks decide_navigation (platform/navigation_policy.h) first.
#include <string_view>

#include "platform/gtk/gtk_app.h"
#include "platform/navigation_policy.h"

namespace zarvel {
namespace {

// The origin the assets are served from is the one the guard lets through.
constexpr std::string_view kServedOrigin = kAssetOrigin;
static_assert(std::string_view(kAssetScheme) == kProgramScheme);
static_assert(kServedOrigin.size() == kProgramScheme.size() + 3 + kProgramHost.size() + 1 &&
              kServedOrigin.starts_with(kProgramScheme) &&
              kServedOrigin.substr(kProgramScheme.size(), 3) == "://" &&
              kServedOrigin.substr(kProgramScheme.size() + 3, kProgramHost.size()) == kProgramHost &&
              kServedOrigin.ends_with('/'));

NavigationCause cause_of(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationCause::kLinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationCause::kFormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationCause::kBackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationCause::kReload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationCause::kFormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER: break;
  }
  return NavigationCause::kOther;
}

NavigationRequest request_of(WebKitNavigationAction* action, NavigationTarget target) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationRequest request;
  request.url = uri ? uri : "";
  request.target = target;
  request.cause = cause_of(webkit_navigation_action_get_navigation_type(action));
  request.redirect = webkit_navigation_action_is_redirect(action);
  return request;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Responses of a navigation that was let through keep WebKit's handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationTarget target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationTarget::kNewWindow
                                                                                  : NavigationTarget::kThisView;
  if (decide_navigation(request_of(action, target)) == NavigationVerdict::kLoad) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open asks for a new view directly, without a policy decision. No
// window is ever opened: the emission ends here with none.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction*, gpointer) {
  g_signal_stop_emission_by_name(view, "create");
  return nullptr;
}

}  // namespace

bool view_shows_program_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && is_program_origin(uri);
}

void connect_navigation_guard(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace zarvel
