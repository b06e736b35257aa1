#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qn {

inline constexpr std::string_view kTenorOrigin = "https://tenor.googleapis.com";

// An ordered list of directives, each with its ordered sources.
struct ContentPolicy {
  std::vector<std::pair<std::string, std::vector<std::string>>> directives;

  std::vector<std::string>* sources(std::string_view directive);
  std::string header() const;  // directives joined with "; "
};

// The origin of the service's gateway: https -> wss, http -> ws.
std::string gateway_origin(std::string_view service_origin);

// The policy applied to every HTML page; the service origin and its gateway origin appear only in
// img-src, media-src and connect-src.
ContentPolicy configured_policy(std::string_view service_origin);

// Adds nonces and hashes to a directive; 'self' goes first when anything is added and it was missing.
void extend_directive(ContentPolicy& policy, std::string_view directive, std::span<const std::string> nonces,
                      std::span<const std::string_view> hashes);

}  // namespace qn
