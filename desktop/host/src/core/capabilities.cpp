#include "core/capabilities.hpp"

#include <string_view>
#include <vector>

namespace qn {

std::vector<std::string> capability_list() {
  struct Group {
    std::string_view name;
    std::vector<std::string_view> ops;
  };
  const std::vector<Group> groups{
      {"app",
       {"identifier", "version", "shell_version", "bundle_type", "supports_multiple_windows", "listen", "unlisten"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new_default", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "is_enabled",
        "set_enabled", "is_checked", "set_checked", "text", "set_text", "set_icon", "set_accelerator",
        "set_as_app_menu", "set_as_window_menu"}},
      {"notification",
       {"notify", "show", "is_permission_granted", "request_permission", "register_action_types", "create_channel",
        "remove_channel", "list_channels", "get_pending", "remove_pending", "get_active", "remove_active", "cancel",
        "register_listener", "remove_listener"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"opener", {"open_url"}},
      {"tray",
       {"get_by_id", "remove_by_id", "set_icon", "set_menu", "set_title", "set_tooltip", "set_visible",
        "set_show_menu_on_left_click", "set_temp_dir_path"}},
      {"webview", {"list", "position", "size", "toggle_devtools"}},
      {"window_state", {"save", "restore"}},
      {"window",
       {"title", "theme", "inner_position", "outer_position", "inner_size", "outer_size", "scale_factor",
        "current_monitor", "primary_monitor", "available_monitors", "monitor_from_point", "cursor_position",
        "is_focused", "is_visible", "is_minimized", "is_maximized", "is_fullscreen", "is_decorated", "is_resizable",
        "is_maximizable", "is_minimizable", "is_closable", "is_always_on_top", "activity_name", "scene_identifier",
        "minimize", "maximize", "toggle_maximize", "close", "set_focus", "start_dragging"}},
      {"deep_link", {"get_current"}},
      {"voice",
       {"peer_create", "peer_close", "create_offer", "create_answer", "set_local_description",
        "set_remote_description", "add_ice_candidate", "restart_ice", "set_track", "audio_frames", "set_output",
        "set_deafened", "output_devices", "set_output_device", "get_stats", "reset"}},
  };
  std::vector<std::string> out;
  for (const auto& [group, ops] : groups)
    for (auto op : ops) out.push_back(std::string(group) + "." + std::string(op));
  return out;
}

}  // namespace qn
