#pragma once
#include <string>
#include <string_view>

namespace qn {

enum class NavigationTarget { SameView, NewWindow };

// What the host knows about a navigation the main view is about to make.
struct NavigationRequest {
  NavigationTarget target;
  std::string uri;
  bool user_clicked_link;  // a link the user clicked; not script, a drop, a form or a redirect
};

enum class NavigationVerdict { Load, OpenExternally, Refuse };

// The main view shows the app and nothing else: its own documents load, web links the user
// clicks go to the desktop's browser, everything else is refused. New windows never open.
class NavigationPolicy {
 public:
  explicit NavigationPolicy(std::string_view app_origin);

  NavigationVerdict decide(const NavigationRequest& request) const;
  // A document of the app: its origin, or a blob the app made.
  bool is_app_document(std::string_view uri) const;

 private:
  std::string app_origin_;
};

std::string_view navigation_verdict_name(NavigationVerdict v);

}  // namespace qn
