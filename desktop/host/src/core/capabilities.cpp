#include "core/capabilities.hpp"

namespace qn {

std::optional<Op> find_operation(std::string_view name) {
  for (const auto& op : kOperations)
    if (op.name == name) return op.id;
  return std::nullopt;
}

std::vector<std::string> capability_list() {
  std::vector<std::string> out;
  for (const auto& op : kOperations) out.emplace_back(op.name);
  return out;
}

}  // namespace qn
