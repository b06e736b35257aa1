#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qn {
// Strict standard base64 (padding required, no white space).
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
}  // namespace qn
