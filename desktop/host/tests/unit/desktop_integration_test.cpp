#include <gtest/gtest.h>

#include <set>

#include "core/dbus_names.hpp"
#include "core/link_validation.hpp"
#include "core/notification_request.hpp"
#include "core/resource_dir.hpp"
#include "core/window_state.hpp"

namespace qn {
namespace {

TEST(LinkValidation, Table) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://example.org", true},
      {"https://example.org/a?b=c#d", true},
      {"http://127.0.0.1:8787/x", true},
      {"mailto:someone@example.org", true},
      {"tel:0123456789", true},
      {"https://ex", true},
      {"https://e", false},  // a word character and at least one more
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://-x.org", false},
      {"mailto:", false},
      {"tel:+33123", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"HTTPS://example.org", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/a\nb", false},
      {"https://example.org/a\tb", false},
      {"https://example.org/\x7f", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://exämple.org", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_link(c.url), c.ok) << c.url;
}

TEST(SingleInstanceNames, BusNameAndObjectPath) {
  EXPECT_EQ(single_instance_bus_name("app.quillnest.Desktop"), "app.quillnest.Desktop.SingleInstance");
  EXPECT_EQ(single_instance_object_path("app.quillnest.Desktop.SingleInstance"), "/app/quillnest/Desktop/SingleInstance");
  EXPECT_EQ(single_instance_object_path("org.my-company.chat-app.SingleInstance"), "/org/my_company/chat_app/SingleInstance");
}

TEST(DesktopNotification, KeepsTitleBodyIconAndSoundOnly) {
  const auto n = desktop_notification(
      {{"title", "Alice"}, {"body", "<b>salut</b> & \"toi\""}, {"tag", "x"}, {"sound", "message"}, {"silent", true}},
      "quillnest");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->summary, "Alice");
  EXPECT_EQ(n->body, "&lt;b&gt;salut&lt;/b&gt; &amp; &quot;toi&quot;");
  EXPECT_EQ(n->icon, "quillnest");
  EXPECT_EQ(n->sound, "message");

  const auto with_icon = desktop_notification({{"title", "<i>A</i>"}, {"icon", "/icon.svg"}}, "quillnest");
  EXPECT_EQ(with_icon->summary, "<i>A</i>");  // the summary is plain text for the server
  EXPECT_EQ(with_icon->body, "");
  EXPECT_EQ(with_icon->icon, "/icon.svg");
  EXPECT_FALSE(with_icon->sound);

  EXPECT_FALSE(desktop_notification({{"body", "no title"}}, "q"));
  EXPECT_FALSE(desktop_notification({{"title", 3}}, "q"));
  EXPECT_FALSE(desktop_notification(nlohmann::json::array(), "q"));
}

TEST(ResourceDir, InstalledAndDevelopmentLayouts) {
  std::set<std::filesystem::path> dirs;
  auto is_dir = [&](const std::filesystem::path& p) { return dirs.contains(p); };
  EXPECT_EQ(resource_dir("/work/build/host/quillnest", is_dir), std::filesystem::path("/work/build/host"));
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::nullopt);
  dirs.insert("/usr/lib/quillnest");
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::filesystem::path("/usr/lib/quillnest"));
  dirs.insert("/opt/q/lib/quillnest");
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::filesystem::path("/opt/q/lib/quillnest"));
  EXPECT_EQ(tray_frames_dir("/usr/lib/quillnest"), std::filesystem::path("/usr/lib/quillnest/icons/tray-frames"));
}

TEST(WindowStateFile, ReadsWhatItWritesAndToleratesBadFiles) {
  WindowStateMap map;
  map["main"] = WindowRecord{1280, 800, -20, 35, 100, 120, true, false, true, false};
  const std::string text = serialize_window_state(map);
  EXPECT_NE(text.find("{\n  \"main\": {\n    \""), std::string::npos) << text;
  EXPECT_EQ(parse_window_state(text), map);

  for (const char* bad : {"", "not json", "[]", "{\"main\": 3}", "{\"main\": {\"width\": 12", "null"})
    EXPECT_TRUE(parse_window_state(bad).empty()) << bad;
  // A record with a missing or out-of-range field is skipped, the others are kept.
  const auto partial = parse_window_state(R"({
    "main": {"width": 900, "height": 700, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4, "maximized": false,
             "visible": true, "decorated": true, "fullscreen": false},
    "other": {"width": -1, "height": 700, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4, "maximized": false,
              "visible": true, "decorated": true, "fullscreen": false},
    "third": {"width": 900}})");
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial.at("main").width, 900u);
}

TEST(WindowStateTracking, MaximiseKeepsTheNormalGeometry) {
  WindowRecord r;
  track(r, {100, 50, 1280, 800, false, false, true, true, false});
  track(r, {300, 60, 1280, 800, false, false, true, true, false});  // moved
  track(r, {0, 0, 1600, 1000, true, false, true, true, false});     // maximised
  EXPECT_EQ((std::tuple{r.x, r.y, r.width, r.height, r.prev_x, r.prev_y, r.maximized}),
            (std::tuple{300, 60, 1280u, 800u, 300, 60, true}));
  track(r, {5, 5, 1600, 1000, true, false, true, true, false});  // moves while maximised are not kept
  track(r, {10, 10, 1280, 800, false, true, false, true, false});  // minimised
  EXPECT_EQ((std::tuple{r.x, r.y, r.prev_x, r.prev_y}), (std::tuple{300, 60, 300, 60}));
  track(r, {300, 60, 1280, 800, false, false, true, true, false});
  EXPECT_FALSE(r.maximized);
  EXPECT_EQ(r.x, 300);
}

TEST(WindowStateTracking, PositionMustLieOnAMonitor) {
  const std::vector<MonitorArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  EXPECT_TRUE(position_on_monitors(0, 0, monitors));
  EXPECT_TRUE(position_on_monitors(2000, 1000, monitors));
  EXPECT_FALSE(position_on_monitors(2000, 1050, monitors));
  EXPECT_FALSE(position_on_monitors(-50, 10, monitors));
  EXPECT_FALSE(position_on_monitors(3200, 10, monitors));
  EXPECT_FALSE(position_on_monitors(10, 10, {}));
}

}  // namespace
}  // namespace qn
