#pragma once
#include <algorithm>
#include <string_view>

namespace qn {

// Visible ASCII and space only: what signalling fields from the page may carry.
inline bool printable_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace qn
