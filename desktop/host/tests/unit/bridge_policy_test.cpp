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

// {"op":"app.version","args":{"v":[[…]]}} with `arrays` nested arrays, or objects.
std::string nested_message(size_t arrays, bool objects = false) {
  std::string open = objects ? R"({"a":)" : "[", close = objects ? "}" : "]";
  std::string body = R"({"op":"app.version","args":{"v":)";
  for (size_t i = 0; i < arrays; ++i) body += open;
  body += "1";
  for (size_t i = 0; i < arrays; ++i) body += close;
  return body + "}}";
}

TEST(BridgePolicy, RefusesMessagesNestedBeyondTheLimitWithoutRecursing) {
  const BridgePolicy policy("main", "quillnest://localhost", capability_list());
  // The message object and args take two of the levels.
  const size_t deepest = kMaxBridgeNesting - 2;
  struct Case {
    size_t levels;
    bool objects;
    BridgeVerdict verdict;
  } cases[] = {
      {0, false, BridgeVerdict::Accept},
      {5, true, BridgeVerdict::Accept},
      {deepest, false, BridgeVerdict::Accept},
      {deepest, true, BridgeVerdict::Accept},
      {deepest + 1, false, BridgeVerdict::Malformed},
      {deepest + 1, true, BridgeVerdict::Malformed},
      {100000, false, BridgeVerdict::Malformed},  // deep enough to exhaust the stack if ever copied
      {100000, true, BridgeVerdict::Malformed},
  };
  for (const auto& c : cases) {
    const BridgeDecision d = policy.decide({"main", "quillnest://localhost/", nested_message(c.levels, c.objects)});
    EXPECT_EQ(d.verdict, c.verdict) << c.levels << (c.objects ? " objects" : " arrays");
    if (c.verdict == BridgeVerdict::Accept) {
      const nlohmann::json* v = &d.args["v"];
      for (size_t i = 0; i < c.levels; ++i) v = c.objects ? &(*v)["a"] : &(*v)[0];
      EXPECT_EQ(*v, 1) << "args arrive whole";
    } else {
      EXPECT_TRUE(d.args.empty());
    }
  }
  // Any part of the message counts, not only args; an unclosed deep message is refused too.
  std::string elsewhere = R"({"op":"app.version","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(policy.decide({"main", "quillnest://localhost/", elsewhere}).verdict, BridgeVerdict::Malformed);
  EXPECT_EQ(policy.decide({"main", "quillnest://localhost/", std::string(200000, '[')}).verdict,
            BridgeVerdict::Malformed);
}

TEST(BridgePolicy, VoiceOperationsOnlyFromTheAppTopFrame) {
  const BridgePolicy policy("main", "quillnest://localhost", capability_list());
  for (const char* op : {"voice.peer_create", "voice.set_remote_description", "voice.add_ice_candidate",
                         "voice.audio_frames", "voice.get_stats", "voice.reset"}) {
    const std::string body = std::string(R"({"op":")") + op + R"(","args":{}})";
    EXPECT_EQ(policy.decide({"main", "quillnest://localhost/channels/1", body}).verdict, BridgeVerdict::Accept) << op;
    // A frame's message carries no main-window label; another origin is refused whatever it asks.
    EXPECT_EQ(policy.decide({"", "quillnest://localhost/", body}).verdict, BridgeVerdict::WrongWindow) << op;
    EXPECT_EQ(policy.decide({"main", "https://evil.example/", body}).verdict, BridgeVerdict::WrongOrigin) << op;
    EXPECT_EQ(policy.decide({"main", "about:blank", body}).verdict, BridgeVerdict::WrongOrigin) << op;
  }
  EXPECT_EQ(policy.decide({"main", "quillnest://localhost/", R"({"op":"voice.pipeline_launch"})"}).verdict,
            BridgeVerdict::NotPermitted);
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
