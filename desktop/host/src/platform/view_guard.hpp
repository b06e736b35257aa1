#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "core/navigation_policy.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

// Keeps the main view on the app: every navigation and new window goes through the navigation
// policy, a document off the app that commits anyway is replaced by the app's entry page, and
// the context menu offers no way to load or download anything. Device permissions go through the
// permission policy, for the app's own page only.
class ViewGuard {
 public:
  using Opener = std::function<void(const std::string& uri)>;

  // `inspector`: keep the context menu's "Inspect Element" (development and test builds).
  ViewGuard(WebKitWebView* view, NavigationPolicy policy, std::string entry_url, Opener open_externally,
            bool inspector);
  ViewGuard(const ViewGuard&) = delete;
  ViewGuard& operator=(const ViewGuard&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);  // false: WebKit decides

  NavigationPolicy policy_;
  std::string entry_url_;
  Opener open_externally_;
  bool inspector_;
  std::vector<SignalGuard> signals_;
};

// Whether the context menu keeps an item: editing, clipboard, spelling and media controls stay;
// anything that loads, opens or downloads goes. Unknown actions go too.
bool keeps_context_menu_action(WebKitContextMenuAction action, bool inspector);

}  // namespace qn
