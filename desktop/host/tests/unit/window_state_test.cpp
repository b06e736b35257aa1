#include "core/window_state.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include <nlohmann/json.hpp>

namespace qn {
namespace {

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

// A record of `main` with one field replaced by raw JSON text.
std::string record_with(const std::string& field, const std::string& value) {
  nlohmann::json r = {{"width", 900}, {"height", 700}, {"x", 1},         {"y", 2},          {"prev_x", 3},
                      {"prev_y", 4},  {"maximized", false}, {"visible", true}, {"decorated", true}, {"fullscreen", false}};
  std::string text = nlohmann::json{{"main", r}}.dump();
  const std::string key = "\"" + field + "\":";
  const auto at = text.find(key) + key.size();
  return text.replace(at, text.find_first_of(",}", at) - at, value);
}

TEST(WindowStateFile, SizesAndPositionsBeyondWhatX11HoldsMakeABadRecord) {
  struct Case {
    std::string field, value;
    bool kept;
  } cases[] = {
      {"width", "1", true},           {"width", "32767", true},       {"width", "0", false},
      {"width", "32768", false},      {"width", "4294967295", false}, {"width", "-1", false},
      {"height", "32767", true},      {"height", "0", false},         {"height", "65536", false},
      {"height", "1e3", false},       {"width", "900.5", false},      {"x", "-32767", true},
      {"x", "32767", true},           {"x", "32768", false},          {"y", "-40000", false},
      {"prev_x", "2147483647", false}, {"prev_y", "-32768", false},   {"x", "18446744073709551615", false},
  };
  for (const auto& c : cases) {
    const std::string text = record_with(c.field, c.value);
    EXPECT_EQ(parse_window_state(text).contains("main"), c.kept) << text;
  }
}

TEST(WindowStateRestore, SizeNeverBelowTheMinimumNorBeyondX11) {
  const WindowSize minimum{940, 600};
  struct Case {
    std::uint32_t width, height;
    int scale;
    WindowSize size;
  } cases[] = {
      {1280, 800, 1, {1280, 800}},
      {2560, 1600, 2, {1280, 800}},
      {1, 1, 1, {940, 600}},
      {500, 2000, 1, {940, 2000}},
      {32767, 32767, 1, {32767, 32767}},
      {32767, 32767, 2, {16383, 16383}},
      {4294967295u, 4294967295u, 1, {32767, 32767}},  // a record made some other way
      {1280, 800, 0, {1280, 800}},                    // no scale known
  };
  for (const auto& c : cases) {
    WindowRecord r;
    r.width = c.width;
    r.height = c.height;
    EXPECT_EQ(restored_size(r, minimum, c.scale), c.size) << c.width << "x" << c.height << " @" << c.scale;
  }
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
