#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qn {
// Every host operation the main window's page may call, as "group.operation".
std::vector<std::string> capability_list();
}  // namespace qn
