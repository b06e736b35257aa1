#include "core/content_policy.hpp"

#include <algorithm>

namespace qn {

std::vector<std::string>* ContentPolicy::sources(std::string_view directive) {
  for (auto& [name, list] : directives)
    if (name == directive) return &list;
  return nullptr;
}

std::string ContentPolicy::header() const {
  std::string out;
  for (const auto& [name, list] : directives) {
    if (!out.empty()) out += "; ";
    out += name;
    for (const auto& s : list) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

std::string gateway_origin(std::string_view service_origin) {
  if (service_origin.starts_with("https://")) return "wss://" + std::string(service_origin.substr(8));
  if (service_origin.starts_with("http://")) return "ws://" + std::string(service_origin.substr(7));
  return std::string(service_origin);
}

ContentPolicy configured_policy(std::string_view service_origin) {
  const std::string api(service_origin);
  const std::string ws = gateway_origin(service_origin);
  // The service stores what users upload: it is named only where the client reads data from it,
  // never as a source of script or style (nor in default-src, which fonts and objects fall back to).
  return ContentPolicy{{
      {"default-src", {"'self'"}},
      {"img-src", {"'self'", api, "data:", "blob:", "https:"}},
      {"media-src", {"'self'", api, "blob:", "mediastream:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'", "'unsafe-inline'"}},
      {"connect-src", {"'self'", api, ws, std::string(kTenorOrigin)}},
      {"worker-src", {"'self'", "blob:"}},
      {"frame-src", {"'none'"}},
  }};
}

void extend_directive(ContentPolicy& policy, std::string_view directive, std::span<const std::string> nonces,
                      std::span<const std::string_view> hashes) {
  if (nonces.empty() && hashes.empty()) return;
  auto* list = policy.sources(directive);
  if (!list) {
    policy.directives.emplace_back(std::string(directive), std::vector<std::string>{});
    list = &policy.directives.back().second;
  }
  if (std::find(list->begin(), list->end(), "'self'") == list->end()) list->insert(list->begin(), "'self'");
  for (const auto& n : nonces) list->push_back("'nonce-" + n + "'");
  for (const auto& h : hashes) list->emplace_back(h);
}

}  // namespace qn
