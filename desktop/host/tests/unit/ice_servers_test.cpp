#include "core/ice_servers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qn::voice {
namespace {

using json = nlohmann::json;

TEST(IceUri, MapsAllowedUrlsAndRefusesTheRest) {
  struct Case {
    std::string url;
    std::optional<std::string> user, credential;
    std::string uri;  // empty: refused
  } cases[] = {
      {"stun:stun.example.org", {}, {}, "stun://stun.example.org:3478"},
      {"stun:10.0.0.1:19302", {}, {}, "stun://10.0.0.1:19302"},
      {"STUN:[2001:db8::1]:3479", {}, {}, "stun://[2001:db8::1]:3479"},
      {"turn:turn.example.org?transport=tcp", "alice", "s3cret",
       "turn://alice:s3cret@turn.example.org:3478?transport=tcp"},
      {"turns:turn.example.org:443", "a@b:c/d", "p w%", "turns://a%40b%3Ac%2Fd:p%20w%25@turn.example.org:443"},
      {"turn:turn.example.org", {}, "x", ""},  // TURN without a username
      {"turn:turn.example.org", "u", {}, ""},
      {"stun:host?transport=udp", {}, {}, ""},
      {"turn:host?transport=sctp", "u", "p", ""},
      {"turn:host?transport=udp&x=1", "u", "p", ""},
      {"http://example.org", {}, {}, ""},
      {"stun:", {}, {}, ""},
      {"stun:host:0", {}, {}, ""},
      {"stun:host:65536", {}, {}, ""},
      {"stun:host:", {}, {}, ""},
      {"stun:host:12ab", {}, {}, ""},
      {"stun:ho st", {}, {}, ""},
      {"stun:host;rm -rf", {}, {}, ""},
      {"stun:user@host", {}, {}, ""},
      {"stun:[::1", {}, {}, ""},
      {std::string("stun:host\n"), {}, {}, ""},
  };
  for (const auto& c : cases) {
    const auto got = ice_uri(c.url, c.user, c.credential);
    if (c.uri.empty()) {
      EXPECT_FALSE(got) << c.url << " gave " << (got ? *got : "");
      EXPECT_FALSE(got.error.empty()) << c.url;
    } else {
      ASSERT_TRUE(got) << c.url << ": " << got.error;
      EXPECT_EQ(*got, c.uri);
    }
  }
}

TEST(ParseIceServers, SplitsStunFromTurnAndHoldsTheLimits) {
  const auto ok = parse_ice_servers(json::parse(R"([
      {"urls":"stun:s.example:3478"},
      {"urls":["turn:t.example","turns:t.example:443","stun:s2.example"],"username":"u","credential":"c"}])"));
  ASSERT_TRUE(ok) << ok.error;
  EXPECT_EQ(ok->stun_uris, (std::vector<std::string>{"stun://s.example:3478", "stun://s2.example:3478"}));
  EXPECT_EQ(ok->turn_uris, (std::vector<std::string>{"turn://u:c@t.example:3478", "turns://u:c@t.example:443"}));
  EXPECT_TRUE(parse_ice_servers(json::array()));

  json eight = json::array(), nine_urls = json::array();
  for (int i = 0; i < 8; ++i) eight.push_back({{"urls", "stun:s.example"}});
  for (int i = 0; i < 9; ++i) nine_urls.push_back("stun:s.example");
  EXPECT_TRUE(parse_ice_servers(eight));
  const json refused[] = {
      json::object(),
      "stun:s.example",
      {1},
      {{{"urls", nine_urls}}},
      {{{"urls", "stun:s.example"}, {"username", 3}}},
      {{{"urls", "turn:t.example"}, {"username", "u"}, {"credential", std::string(kMaxCredentialBytes + 1, 'c')}}},
  };
  for (const auto& servers : refused) EXPECT_FALSE(parse_ice_servers(servers)) << servers.dump();
}

}  // namespace
}  // namespace qn::voice
