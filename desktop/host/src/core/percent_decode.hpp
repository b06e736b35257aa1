#pragma once
#include <string>
#include <string_view>

namespace qn {
// Decodes %XX escapes; malformed escapes stay as written and invalid UTF-8 becomes U+FFFD.
std::string percent_decode_lossy(std::string_view in);
// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
}  // namespace qn
