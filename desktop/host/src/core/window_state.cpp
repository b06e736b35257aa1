#include "core/window_state.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace qn {
namespace {

using json = nlohmann::json;

// An integer field within [low, high].
template <class T>
bool read_int(const json& obj, const char* key, T& out, std::int64_t low, std::int64_t high) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return false;
  const auto v = it->is_number_unsigned() ? static_cast<std::int64_t>(it->get<std::uint64_t>()) : it->get<std::int64_t>();
  if (v < low || v > high) return false;
  out = static_cast<T>(v);
  return true;
}

bool read_size(const json& obj, const char* key, std::uint32_t& out) {
  return read_int(obj, key, out, 1, kMaxWindowCoordinate);
}

bool read_position(const json& obj, const char* key, std::int32_t& out) {
  return read_int(obj, key, out, -kMaxWindowCoordinate, kMaxWindowCoordinate);
}

bool read_bool(const json& obj, const char* key, bool& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

}  // namespace

WindowStateMap parse_window_state(std::string_view json_text) {
  WindowStateMap map;
  const json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return map;
  for (const auto& [label, value] : doc.items()) {
    if (!value.is_object()) continue;
    WindowRecord r;
    const bool ok = read_size(value, "width", r.width) && read_size(value, "height", r.height) &&
                    read_position(value, "x", r.x) && read_position(value, "y", r.y) &&
                    read_position(value, "prev_x", r.prev_x) && read_position(value, "prev_y", r.prev_y) &&
                    read_bool(value, "maximized", r.maximized) &&
                    read_bool(value, "visible", r.visible) && read_bool(value, "decorated", r.decorated) &&
                    read_bool(value, "fullscreen", r.fullscreen);
    if (ok) map[label] = r;
  }
  return map;
}

std::string serialize_window_state(const WindowStateMap& map) {
  json doc = json::object();
  for (const auto& [label, r] : map)
    doc[label] = {{"width", r.width},         {"height", r.height},       {"x", r.x},
                  {"y", r.y},                 {"prev_x", r.prev_x},       {"prev_y", r.prev_y},
                  {"maximized", r.maximized}, {"visible", r.visible},     {"decorated", r.decorated},
                  {"fullscreen", r.fullscreen}};
  return doc.dump(2);
}

WindowSize restored_size(const WindowRecord& record, WindowSize minimum, int scale) {
  scale = std::max(scale, 1);
  auto fit = [&](std::uint32_t physical, int least) {
    const auto logical = static_cast<std::int64_t>(std::min<std::uint32_t>(physical, kMaxWindowCoordinate)) / scale;
    return static_cast<int>(std::max<std::int64_t>(logical, least));
  };
  return {fit(record.width, minimum.width), fit(record.height, minimum.height)};
}

bool position_on_monitors(std::int32_t x, std::int32_t y, const std::vector<MonitorArea>& monitors) {
  for (const auto& m : monitors)
    if (x >= m.x && y >= m.y && static_cast<std::int64_t>(x) < static_cast<std::int64_t>(m.x) + m.width &&
        static_cast<std::int64_t>(y) < static_cast<std::int64_t>(m.y) + m.height)
      return true;
  return false;
}

void track(WindowRecord& record, const WindowObservation& now) {
  if (now.maximized && !record.maximized) {
    record.prev_x = record.x;
    record.prev_y = record.y;
  }
  if (!now.maximized && !now.minimized && !now.fullscreen) {
    record.x = now.x;
    record.y = now.y;
    record.width = now.width;
    record.height = now.height;
  }
  record.maximized = now.maximized;
  record.visible = now.visible;
  record.decorated = now.decorated;
  record.fullscreen = now.fullscreen;
}

}  // namespace qn
