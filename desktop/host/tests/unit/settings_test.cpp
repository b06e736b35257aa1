#include "core/settings.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

BuildInputs inputs(std::string origin = "https://chat.example.org", bool dev = false) {
  return {"app.quillnest.Desktop", std::move(origin), "admin@example.org", "https://example.org/legal", "", dev};
}

TEST(Settings, MainWindowTable) {
  const AppSettings s = build_settings(inputs());
  const WindowConfig& w = s.main_window;
  EXPECT_EQ(s.product_name, "Quillnest");
  EXPECT_EQ(s.version, "3.18.0");
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Quillnest");
  EXPECT_EQ(w.user_agent, "Quillnest/3.18.0 (Desktop)");
  EXPECT_EQ(w.url, "quillnest://localhost/");
  EXPECT_EQ(s.page_origin, "quillnest://localhost");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1280, 800));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(940, 600));
  EXPECT_TRUE(w.centered && w.resizable && w.minimizable && w.maximizable && w.closable && w.decorations && w.visible);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.transparent);
  EXPECT_NE(s.content_policy.header().find("wss://chat.example.org"), std::string::npos);
}

TEST(Settings, DevelopmentBuildLoadsTheDevServer) {
  const AppSettings s = build_settings(inputs("http://127.0.0.1:8787", true));
  EXPECT_EQ(s.main_window.url, "http://localhost:5173/");
  EXPECT_EQ(s.page_origin, "http://localhost:5173");
}

TEST(Settings, ServiceOriginLosesTrailingSlashesAsInTheClient) {
  struct Case {
    std::string configured, origin;
  } cases[] = {
      {"https://chat.example.org", "https://chat.example.org"},
      {"https://chat.example.org/", "https://chat.example.org"},
      {"https://chat.example.org///", "https://chat.example.org"},
      {"http://127.0.0.1:8787/", "http://127.0.0.1:8787"},
  };
  for (const auto& c : cases) {
    const AppSettings s = build_settings(inputs(c.configured));
    EXPECT_EQ(s.service_origin, c.origin) << c.configured;
    // The policy names the same origin, with nothing left of the slash.
    EXPECT_NE(s.content_policy.header().find("connect-src 'self' " + c.origin + " "), std::string::npos) << c.configured;
    EXPECT_EQ(s.content_policy.header().find(c.origin + "/"), std::string::npos) << c.configured;
  }
}

TEST(Settings, RejectsUnusableBuildInputs) {
  for (const char* origin : {"", "/", "chat.example.org", "ftp://chat.example.org", "https://", "https:///", "http://"})
    EXPECT_THROW(build_settings(inputs(origin)), std::invalid_argument) << origin;
  BuildInputs no_id = inputs();
  no_id.identifier = "quillnest";
  EXPECT_THROW(build_settings(no_id), std::invalid_argument);
}

}  // namespace
}  // namespace qn
