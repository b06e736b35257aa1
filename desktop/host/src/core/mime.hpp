#pragma once
#include <string_view>

namespace qn {
// MIME type from the extension of a request path; PNG is recognised by content.
// A path without extension is a client route and is served as HTML.
std::string_view mime_for(std::string_view request_path, std::string_view content);
}  // namespace qn
