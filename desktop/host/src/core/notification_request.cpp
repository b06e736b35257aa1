#include "core/notification_request.hpp"

#include "core/link_validation.hpp"

namespace qn {

std::string escape_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string notification_icon(const std::optional<std::string>& page_icon, std::string_view app_icon) {
  return page_icon && is_web_link(*page_icon) ? *page_icon : std::string(app_icon);
}

std::optional<DesktopNotification> desktop_notification(const nlohmann::json& options, std::string_view app_icon) {
  if (!options.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = options.find(key);
    if (it == options.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto title = text("title");
  if (!title) return std::nullopt;
  DesktopNotification n;
  n.summary = *title;
  n.body = escape_markup(text("body").value_or(""));
  n.icon = notification_icon(text("icon"), app_icon);
  n.sound = text("sound");
  return n;
}

}  // namespace qn
