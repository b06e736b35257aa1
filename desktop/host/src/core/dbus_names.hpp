#pragma once
#include <string>
#include <string_view>

namespace qn {
inline constexpr const char* kSingleInstanceInterface = "org.SingleInstance.DBus";
inline constexpr const char* kSingleInstanceMethod = "ExecuteCallback";

std::string single_instance_bus_name(std::string_view app_id);  // "<id>.SingleInstance"
// "/" + bus name with "." -> "/" and "-" -> "_"
std::string single_instance_object_path(std::string_view bus_name);
}  // namespace qn
