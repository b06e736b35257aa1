#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qn {

// What the host knows about a message that reached the bridge.
struct BridgeMessage {
  std::string window_label;  // label of the window whose web view sent it
  std::string page_uri;      // the address of the document the web view last committed
  std::string body;          // JSON text: {"op": "...", "args": {...}}
};

enum class BridgeVerdict { Accept, Malformed, WrongWindow, WrongOrigin, NotPermitted };

// Objects and arrays nest at most this deep in a message, the message itself included: JSON
// values are copied and compared recursively, so a deeper one could exhaust the stack.
inline constexpr int kMaxBridgeNesting = 32;

struct BridgeDecision {
  BridgeVerdict verdict;
  std::string op;
  nlohmann::json args;  // object; empty object when the message had none
};

// "scheme://host[:port]" of an absolute URI, lower-cased scheme and host; empty when it has none.
std::string origin_of(std::string_view uri);

// The pattern that limits injected scripts to the app's pages: "scheme://host/*". WebKit's
// patterns have no port, so a development server's port is left out.
std::string user_script_pattern(std::string_view page_origin);

class BridgePolicy {
 public:
  BridgePolicy(std::string main_label, std::string page_origin, std::vector<std::string> capabilities);
  // Malformed: not JSON, nested deeper than kMaxBridgeNesting, no string op, or args not an object.
  BridgeDecision decide(const BridgeMessage& message) const;
  bool permits(std::string_view op) const;

 private:
  std::string main_label_;
  std::string page_origin_;
  std::vector<std::string> capabilities_;  // sorted
};

std::string_view verdict_name(BridgeVerdict v);

}  // namespace qn
