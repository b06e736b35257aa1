#include "core/bridge_policy.hpp"

#include <algorithm>
#include <cctype>

namespace qn {

std::string origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const auto authority_start = scheme_end + 3;
  auto authority_end = uri.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = uri.size();
  std::string_view authority = uri.substr(authority_start, authority_end - authority_start);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  std::string out(uri.substr(0, authority_start));
  out += authority;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string user_script_pattern(std::string_view page_origin) {
  std::string origin = origin_of(page_origin);
  if (origin.empty()) return {};
  const auto host_start = origin.find("://") + 3;
  if (const auto port = origin.find(':', host_start); port != std::string::npos) origin.erase(port);
  return origin + "/*";
}

BridgePolicy::BridgePolicy(std::string main_label, std::string page_origin, std::vector<std::string> capabilities)
    : main_label_(std::move(main_label)), page_origin_(origin_of(page_origin)), capabilities_(std::move(capabilities)) {
  std::sort(capabilities_.begin(), capabilities_.end());
}

bool BridgePolicy::permits(std::string_view op) const {
  return std::binary_search(capabilities_.begin(), capabilities_.end(), op);
}

BridgeDecision BridgePolicy::decide(const BridgeMessage& message) const {
  BridgeDecision d{BridgeVerdict::Malformed, {}, nlohmann::json::object()};
  if (message.window_label != main_label_) {
    d.verdict = BridgeVerdict::WrongWindow;
    return d;
  }
  if (page_origin_.empty() || origin_of(message.page_uri) != page_origin_) {
    d.verdict = BridgeVerdict::WrongOrigin;
    return d;
  }
  // The parser itself does not recurse; the limit keeps what it builds shallow. Deeper parts are
  // dropped as they are read and the message is refused.
  bool too_deep = false;
  auto json = nlohmann::json::parse(
      message.body,
      [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxBridgeNesting) too_deep = true;
        return !too_deep;
      },
      /*allow_exceptions=*/false);
  if (too_deep || !json.is_object()) return d;
  const auto op = json.find("op");
  const auto args = json.find("args");
  if (op == json.end() || !op->is_string()) return d;
  if (args != json.end() && !args->is_object() && !args->is_null()) return d;
  d.op = op->get<std::string>();
  if (args != json.end() && args->is_object()) d.args = std::move(*args);
  d.verdict = permits(d.op) ? BridgeVerdict::Accept : BridgeVerdict::NotPermitted;
  return d;
}

std::string_view verdict_name(BridgeVerdict v) {
  switch (v) {
    case BridgeVerdict::Accept: return "accepted";
    case BridgeVerdict::Malformed: return "malformed message";
    case BridgeVerdict::WrongWindow: return "not the main window";
    case BridgeVerdict::WrongOrigin: return "not the app origin";
    case BridgeVerdict::NotPermitted: return "operation not permitted";
  }
  return "unknown";
}

}  // namespace qn
