#pragma once
#include <string_view>

namespace qn {
// Whether an address may be handed to the desktop's opener: http, https, mailto or tel, a word
// character right after the scheme part, something after it, and no control characters or spaces.
bool is_openable_link(std::string_view url);
// An openable link whose scheme is http or https.
bool is_web_link(std::string_view url);
}  // namespace qn
