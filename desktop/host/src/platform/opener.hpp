#pragma once
#include <string>

namespace qn {
// Hands a validated address to the desktop's default opener as one argument, without a shell.
bool open_external(const std::string& url);
}  // namespace qn
