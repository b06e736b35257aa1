#include "core/link_validation.hpp"

#include <array>
#include <cctype>

namespace qn {
namespace {

bool word_char(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

}  // namespace

bool is_openable_link(std::string_view url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  constexpr std::array<std::string_view, 4> prefixes{"https://", "http://", "mailto:", "tel:"};
  for (auto prefix : prefixes) {
    if (!url.starts_with(prefix)) continue;
    const std::string_view rest = url.substr(prefix.size());
    return rest.size() >= 2 && word_char(static_cast<unsigned char>(rest.front()));
  }
  return false;
}

bool is_web_link(std::string_view url) {
  return (url.starts_with("https://") || url.starts_with("http://")) && is_openable_link(url);
}

}  // namespace qn
