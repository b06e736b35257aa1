#include "core/window_state.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace qn {
namespace {

using json = nlohmann::json;

template <class T>
bool read_int(const json& obj, const char* key, T& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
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
    const bool ok = read_int(value, "width", r.width) && read_int(value, "height", r.height) &&
                    read_int(value, "x", r.x) && read_int(value, "y", r.y) && read_int(value, "prev_x", r.prev_x) &&
                    read_int(value, "prev_y", r.prev_y) && read_bool(value, "maximized", r.maximized) &&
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
