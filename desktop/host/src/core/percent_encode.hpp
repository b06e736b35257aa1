#pragma once
#include <string>
#include <string_view>

namespace qn {
// Percent-encodes everything but RFC 3986 unreserved characters.
std::string percent_encode(std::string_view s);
}  // namespace qn
