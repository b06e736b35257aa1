#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qn {
// Decompresses a whole brotli stream; nullopt when the data is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);
}  // namespace qn
