#pragma once
// The page's ICE servers, checked and mapped to the URIs the media engine takes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked.hpp"

namespace qn::voice {

inline constexpr size_t kMaxIceServers = 8;
inline constexpr size_t kMaxIceUrlsPerServer = 8;
inline constexpr size_t kMaxCredentialBytes = 256;

// As the media engine names them: stun://host:port, turn(s)://user:pass@host:port.
struct IceServers {
  std::vector<std::string> stun_uris;
  std::vector<std::string> turn_uris;
};

// One ICE server URL with its credentials, mapped for the media engine; a reason when refused.
Checked<std::string> ice_uri(std::string_view url, const std::optional<std::string>& username,
                             const std::optional<std::string>& credential);
// The page's `ice_servers` array, as RTCConfiguration has it.
Checked<IceServers> parse_ice_servers(const nlohmann::json& servers);

}  // namespace qn::voice
