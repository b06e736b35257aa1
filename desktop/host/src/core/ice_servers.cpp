#include "core/ice_servers.hpp"

#include <algorithm>
#include <cctype>

#include "core/percent_encode.hpp"
#include "core/printable.hpp"

namespace qn::voice {
namespace {

using json = nlohmann::json;

// Host names and IPv4 literals, or a bracketed IPv6 literal.
bool valid_host(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  if (h.front() == '[') {
    if (h.size() < 4 || h.back() != ']') return false;
    return std::all_of(h.begin() + 1, h.end() - 1,
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
  }
  if (h.front() == '.' || h.front() == '-') return false;
  return std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

std::optional<unsigned> parse_port(std::string_view p) {
  if (p.empty() || p.size() > 5 || !std::all_of(p.begin(), p.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const unsigned v = static_cast<unsigned>(std::stoul(std::string(p)));
  if (v == 0 || v > 65535) return std::nullopt;
  return v;
}

Checked<std::optional<std::string>> optional_credential(const json& server, const char* key) {
  const auto it = server.find(key);
  if (it == server.end() || it->is_null()) return Checked<std::optional<std::string>>::ok(std::nullopt);
  if (!it->is_string()) return Checked<std::optional<std::string>>::refuse(std::string(key) + " must be a string");
  auto s = it->get<std::string>();
  if (s.size() > kMaxCredentialBytes || !printable_ascii(s))
    return Checked<std::optional<std::string>>::refuse(std::string(key) + " too long or not printable");
  return Checked<std::optional<std::string>>::ok(std::move(s));
}

}  // namespace

Checked<std::string> ice_uri(std::string_view url, const std::optional<std::string>& username,
                             const std::optional<std::string>& credential) {
  using R = Checked<std::string>;
  if (url.size() > 512 || !printable_ascii(url)) return R::refuse("ICE server URL too long or not printable");
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return R::refuse("ICE server URL has no scheme");
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "stun" && scheme != "turn" && scheme != "turns") return R::refuse("ICE server scheme not allowed");
  std::string_view rest = url.substr(colon + 1);
  std::string transport;
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    const std::string_view query = rest.substr(q + 1);
    rest = rest.substr(0, q);
    if (query == "transport=udp" || query == "transport=tcp")
      transport = std::string(query.substr(10));
    else
      return R::refuse("ICE server URL query not allowed");
    if (scheme == "stun") return R::refuse("a STUN URL takes no transport");
  }
  std::string_view host = rest;
  std::string_view port_text;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return R::refuse("ICE server host not valid");
    host = rest.substr(0, close + 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return R::refuse("ICE server host not valid");
      port_text = rest.substr(close + 2);
    }
  } else if (const auto c = rest.find(':'); c != std::string_view::npos) {
    host = rest.substr(0, c);
    port_text = rest.substr(c + 1);
  }
  if (!valid_host(host)) return R::refuse("ICE server host not valid");
  unsigned port = scheme == "turns" ? 5349 : 3478;
  if (!port_text.empty() || rest.find(':') == rest.size() - 1) {
    const auto p = parse_port(port_text);
    if (!p) return R::refuse("ICE server port not valid");
    port = *p;
  }
  std::string out = scheme + "://";
  if (scheme != "stun") {
    if (!username || !credential) return R::refuse("a TURN server needs a username and a credential");
    out += percent_encode(*username) + ":" + percent_encode(*credential) + "@";
  }
  out += std::string(host) + ":" + std::to_string(port);
  if (!transport.empty()) out += "?transport=" + transport;
  return R::ok(std::move(out));
}

Checked<IceServers> parse_ice_servers(const json& servers) {
  using R = Checked<IceServers>;
  IceServers out;
  if (!servers.is_array()) return R::refuse("ice_servers must be an array");
  if (servers.size() > kMaxIceServers) return R::refuse("too many ICE servers");
  for (const auto& server : servers) {
    if (!server.is_object()) return R::refuse("an ICE server must be an object");
    const auto user = optional_credential(server, "username");
    if (!user) return R::refuse(user.error);
    const auto credential = optional_credential(server, "credential");
    if (!credential) return R::refuse(credential.error);
    const auto urls = server.find("urls");
    if (urls == server.end()) return R::refuse("an ICE server needs urls");
    std::vector<std::string> list;
    if (urls->is_string()) {
      list.push_back(urls->get<std::string>());
    } else if (urls->is_array() && !urls->empty() && urls->size() <= kMaxIceUrlsPerServer) {
      for (const auto& u : *urls) {
        if (!u.is_string()) return R::refuse("ICE server urls must be strings");
        list.push_back(u.get<std::string>());
      }
    } else {
      return R::refuse("ICE server urls must be a string or a short array of strings");
    }
    for (const auto& url : list) {
      auto uri = ice_uri(url, *user, *credential);
      if (!uri) return R::refuse(uri.error);
      (uri->starts_with("stun:") ? out.stun_uris : out.turn_uris).push_back(*uri);
    }
  }
  return R::ok(std::move(out));
}

}  // namespace qn::voice
