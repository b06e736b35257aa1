#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/content_policy.hpp"

namespace qn {

inline constexpr const char* kProductName = "Quillnest";
inline constexpr const char* kVersion = "3.18.0";
inline constexpr const char* kAppScheme = "quillnest";
inline constexpr const char* kAppOrigin = "quillnest://localhost";
inline constexpr const char* kDevServerUrl = "http://localhost:5173";

struct WindowConfig {
  std::string label = "main";
  std::string url;  // entry page of the bundle, or the dev server
  std::string title = kProductName;
  std::string user_agent;
  int width = 1280, height = 800;
  int min_width = 940, min_height = 600;
  bool centered = true;
  bool resizable = true, minimizable = true, maximizable = true, closable = true;
  bool decorations = true, visible = true;
  bool fullscreen = false, maximized = false, always_on_top = false, transparent = false;
};

struct AppSettings {
  std::string product_name = kProductName;
  std::string version = kVersion;
  std::string identifier;
  std::string service_origin;
  std::string admin_mail;
  std::string legal_url;
  std::string tenor_key;
  bool dev_server = false;
  std::string page_origin;  // the only origin the host bridge answers
  WindowConfig main_window;
  ContentPolicy content_policy;
  std::vector<std::string> capabilities;  // host operations the main window may call
};

struct BuildInputs {
  std::string identifier, service_origin, admin_mail, legal_url, tenor_key;
  bool dev_server = false;
};

BuildInputs compiled_build_inputs();
// The configured service origin without its trailing slashes; throws unless it is http(s) with a host.
std::string service_origin_setting(std::string_view configured);
AppSettings build_settings(const BuildInputs& in);

}  // namespace qn
