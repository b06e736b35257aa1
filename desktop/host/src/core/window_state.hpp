#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

struct WindowRecord {
  std::uint32_t width = 0, height = 0;  // inner size, physical pixels
  std::int32_t x = 0, y = 0;            // outer top-left corner
  std::int32_t prev_x = 0, prev_y = 0;  // position before the last maximise
  bool maximized = false, visible = true, decorated = true, fullscreen = false;

  bool operator==(const WindowRecord&) const = default;
};

using WindowStateMap = std::map<std::string, WindowRecord>;

// X11 keeps sizes and positions in 16-bit fields: a record beyond them is not a window we made.
inline constexpr std::int32_t kMaxWindowCoordinate = 32767;

// Missing, unreadable or corrupt content gives an empty map; records with bad fields are skipped:
// a missing or mistyped field, a width or height outside 1 … 32767, a position outside ±32767.
WindowStateMap parse_window_state(std::string_view json_text);
std::string serialize_window_state(const WindowStateMap& map);  // two-space indentation

struct MonitorArea {
  std::int32_t x, y, width, height;
};

struct WindowSize {
  int width, height;
  bool operator==(const WindowSize&) const = default;
};

// The logical size to restore from a record (physical pixels): never below the window's minimum,
// never beyond what X11 can hold.
WindowSize restored_size(const WindowRecord& record, WindowSize minimum, int scale);

// A saved position is used only when it lies on a connected monitor.
bool position_on_monitors(std::int32_t x, std::int32_t y, const std::vector<MonitorArea>& monitors);

// Live window observations folded into a record.
struct WindowObservation {
  std::int32_t x, y;
  std::uint32_t width, height;
  bool maximized, minimized, visible, decorated, fullscreen;
};

// Moves and resizes while maximised, minimised or fullscreen keep the normal geometry; entering the
// maximised state remembers where the window stood in prev_x/prev_y.
void track(WindowRecord& record, const WindowObservation& now);

}  // namespace qn
