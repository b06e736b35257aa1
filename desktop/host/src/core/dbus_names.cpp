#include "core/dbus_names.hpp"

namespace qn {

std::string single_instance_bus_name(std::string_view app_id) { return std::string(app_id) + ".SingleInstance"; }

std::string single_instance_object_path(std::string_view bus_name) {
  std::string path = "/";
  for (char c : bus_name) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

}  // namespace qn
