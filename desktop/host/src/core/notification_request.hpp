#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qn {

// What the desktop notification server receives for one page notification.
struct DesktopNotification {
  std::string summary;  // plain text
  std::string body;     // escaped for the server's markup
  std::string icon;
  std::optional<std::string> sound;
};

// From the page's options object (title added); nullopt when it has no string title.
// Options other than title, body, icon and sound are ignored.
std::optional<DesktopNotification> desktop_notification(const nlohmann::json& options, std::string_view app_icon);

// The icon the notification server gets: the page's icon only when it is an http(s) address the
// server can fetch; anything else (a path such as "/icon.svg", a file: URI, a name) becomes the
// application's installed icon, `app_icon`. A page never chooses a local file.
std::string notification_icon(const std::optional<std::string>& page_icon, std::string_view app_icon);

std::string escape_markup(std::string_view text);

}  // namespace qn
