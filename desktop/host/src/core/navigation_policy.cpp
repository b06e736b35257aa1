#include "core/navigation_policy.hpp"

#include "core/bridge_policy.hpp"
#include "core/link_validation.hpp"

namespace qn {
namespace {

// Empty documents a frame starts with; they hold nothing but what the app writes into them.
// WebKit asks about frames and the main view alike, so these pass here; the main view is kept
// off them by the check on what it commits (is_app_document).
bool is_empty_frame_document(std::string_view uri) {
  for (std::string_view inert : {"about:blank", "about:srcdoc"}) {
    if (!uri.starts_with(inert)) continue;
    const std::string_view rest = uri.substr(inert.size());
    if (rest.empty() || rest.front() == '#' || rest.front() == '?') return true;
  }
  return false;
}

}  // namespace

NavigationPolicy::NavigationPolicy(std::string_view app_origin) : app_origin_(origin_of(app_origin)) {}

bool NavigationPolicy::is_app_document(std::string_view uri) const {
  if (app_origin_.empty()) return false;
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  return origin_of(uri) == app_origin_;
}

NavigationVerdict NavigationPolicy::decide(const NavigationRequest& request) const {
  if (request.target == NavigationTarget::SameView &&
      (is_app_document(request.uri) || is_empty_frame_document(request.uri)))
    return NavigationVerdict::Load;
  if (request.user_clicked_link && is_web_link(request.uri)) return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

std::string_view navigation_verdict_name(NavigationVerdict v) {
  switch (v) {
    case NavigationVerdict::Load: return "load";
    case NavigationVerdict::OpenExternally: return "open in the desktop's browser";
    case NavigationVerdict::Refuse: return "refused";
  }
  return "unknown";
}

}  // namespace qn
