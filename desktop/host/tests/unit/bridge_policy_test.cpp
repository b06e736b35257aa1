#include "core/bridge_policy.hpp"

#include <gtest/gtest.h>

#include "core/capabilities.hpp"

namespace qn {
namespace {

TEST(OriginOf, Table) {
  struct Case {
    std::string uri, origin;
  } cases[] = {
      {"quillnest://localhost/index.html", "quillnest://localhost"},
      {"quillnest://localhost", "quillnest://localhost"},
      {"QUILLNEST://LocalHost/x?y#z", "quillnest://localhost"},
      {"http://localhost:5173/servers/1", "http://localhost:5173"},
      {"https://user:pw@evil.example/x", "https://evil.example"},
      {"quillnest://localhost.evil.example/", "quillnest://localhost.evil.example"},
      {"about:blank", ""},
      {"", ""},
      {"file:///etc/passwd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

TEST(UserScriptPattern, NamesTheAppOriginWithoutPort) {
  struct Case {
    std::string origin, pattern;
  } cases[] = {
      {"quillnest://localhost", "quillnest://localhost/*"},
      {"quillnest://localhost/", "quillnest://localhost/*"},
      {"http://localhost:5173", "http://localhost/*"},
      {"HTTP://LocalHost:5173/login", "http://localhost/*"},
      {"not an origin", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(user_script_pattern(c.origin), c.pattern) << c.origin;
}

TEST(BridgePolicy, OnlyTheMainWindowOnTheAppOriginMayCallListedOperations) {
  const BridgePolicy policy("main", "quillnest://localhost", capability_list());
  struct Case {
    std::string label, uri, body;
    BridgeVerdict verdict;
    std::string op;
  } cases[] = {
      {"main", "quillnest://localhost/friends", R"({"op":"notification.notify","args":{"title":"A"}})",
       BridgeVerdict::Accept, "notification.notify"},
      {"main", "quillnest://localhost/", R"({"op":"app.version"})", BridgeVerdict::Accept, "app.version"},
      {"main", "quillnest://localhost/", R"({"op":"app.version","args":null})", BridgeVerdict::Accept, "app.version"},
      {"other", "quillnest://localhost/", R"({"op":"app.version"})", BridgeVerdict::WrongWindow, ""},
      {"", "quillnest://localhost/", R"({"op":"app.version"})", BridgeVerdict::WrongWindow, ""},
      {"main", "https://evil.example/", R"({"op":"app.version"})", BridgeVerdict::WrongOrigin, ""},
      {"main", "quillnest://localhost.evil/", R"({"op":"app.version"})", BridgeVerdict::WrongOrigin, ""},
      {"main", "about:blank", R"({"op":"app.version"})", BridgeVerdict::WrongOrigin, ""},
      {"main", "quillnest://localhost/", R"({"op":"shell.execute","args":{"cmd":"rm"}})", BridgeVerdict::NotPermitted,
       "shell.execute"},
      {"main", "quillnest://localhost/", R"({"op":"fs.read_file"})", BridgeVerdict::NotPermitted, "fs.read_file"},
      {"main", "quillnest://localhost/", R"({"op":"window.set_size"})", BridgeVerdict::NotPermitted, "window.set_size"},
      {"main", "quillnest://localhost/", "not json", BridgeVerdict::Malformed, ""},
      {"main", "quillnest://localhost/", R"(["app.version"])", BridgeVerdict::Malformed, ""},
      {"main", "quillnest://localhost/", R"({"op":7})", BridgeVerdict::Malformed, ""},
      {"main", "quillnest://localhost/", R"({"op":"app.version","args":[1]})", BridgeVerdict::Malformed, ""},
  };
  for (const auto& c : cases) {
    const BridgeDecision d = policy.decide({c.label, c.uri, c.body});
    EXPECT_EQ(d.verdict, c.verdict) << c.label << " " << c.uri << " " << c.body;
    EXPECT_EQ(d.op, c.op) << c.body;
  }
}

TEST(BridgePolicy, DevelopmentBuildsAnswerTheDevServerOriginOnly) {
  const BridgePolicy policy("main", "http://localhost:5173", capability_list());
  EXPECT_EQ(policy.decide({"main", "http://localhost:5173/login", R"({"op":"app.version"})"}).verdict,
            BridgeVerdict::Accept);
  EXPECT_EQ(policy.decide({"main", "quillnest://localhost/", R"({"op":"app.version"})"}).verdict,
            BridgeVerdict::WrongOrigin);
}

}  // namespace
}  // namespace qn
