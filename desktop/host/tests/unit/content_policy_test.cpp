#include "core/content_policy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace qn {
namespace {

TEST(ContentPolicy, GatewayOriginFollowsTheServiceScheme) {
  EXPECT_EQ(gateway_origin("https://chat.example.org"), "wss://chat.example.org");
  EXPECT_EQ(gateway_origin("http://127.0.0.1:8787"), "ws://127.0.0.1:8787");
}

TEST(ContentPolicy, LocalServiceOriginIsNamedWithItsOwnSchemes) {
  const std::string h = configured_policy("http://127.0.0.1:8787").header();
  EXPECT_EQ(h.find("https://127.0.0.1"), std::string::npos);
  EXPECT_NE(h.find("connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:8787 https://tenor.googleapis.com;"),
            std::string::npos);
}

TEST(ContentPolicy, TheServiceIsNeverASourceOfScriptOrStyle) {
  ContentPolicy policy = configured_policy("https://chat.example.org");
  struct Case {
    const char* directive;
    bool names_service, names_gateway;
  } cases[] = {
      {"default-src", false, false}, {"img-src", true, false},    {"media-src", true, false},
      {"style-src", false, false},   {"script-src", false, false}, {"connect-src", true, true},
      {"worker-src", false, false},  {"frame-src", false, false},
  };
  ASSERT_EQ(policy.directives.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(policy.directives[i].first, c.directive);  // the order is part of the form
    const auto* sources = policy.sources(c.directive);
    ASSERT_NE(sources, nullptr) << c.directive;
    auto names = [&](const char* s) { return std::find(sources->begin(), sources->end(), s) != sources->end(); };
    EXPECT_EQ(names("https://chat.example.org"), c.names_service) << c.directive;
    EXPECT_EQ(names("wss://chat.example.org"), c.names_gateway) << c.directive;
    EXPECT_EQ(sources->front(), c.directive == std::string("frame-src") ? "'none'" : "'self'") << c.directive;
  }
}

TEST(ContentPolicy, ExtendingAddsSelfFirstOnlyWhenSomethingIsAdded) {
  ContentPolicy p{{{"script-src", {"https://cdn.example"}}, {"style-src", {"https://cdn.example"}}}};
  const std::vector<std::string> nonces{"42"};
  const std::vector<std::string_view> hashes{"'sha256-x='"};
  extend_directive(p, "script-src", nonces, hashes);
  extend_directive(p, "style-src", {}, {});
  EXPECT_EQ(p.header(), "script-src 'self' https://cdn.example 'nonce-42' 'sha256-x='; style-src https://cdn.example");

  ContentPolicy has_self{{{"script-src", {"'self'"}}}};
  extend_directive(has_self, "script-src", {}, hashes);
  EXPECT_EQ(has_self.header(), "script-src 'self' 'sha256-x='");
}

}  // namespace
}  // namespace qn
