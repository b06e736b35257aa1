#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qn {

// The file name a download is saved under, from the name the page suggests: its last path
// component, without control characters, never empty, "." or "..", at most 200 bytes (kept whole
// characters, extension kept).
std::string safe_download_name(std::string_view suggested);

// `dir`/`name`, or the first of "name (1).ext", "name (2).ext"… that does not exist yet: a download
// never overwrites a file. Empty when 999 names are taken.
std::string free_download_path(const std::string& dir, const std::string& name,
                               const std::function<bool(const std::string&)>& exists);

}  // namespace qn
