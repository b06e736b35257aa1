#include "core/download_name.hpp"

#include <cstddef>

namespace qn {
namespace {

constexpr std::size_t kMaxName = 200;
constexpr std::string_view kFallback = "telechargement";

// Cuts `s` to at most `max` bytes without splitting a UTF-8 sequence.
std::string_view cut_utf8(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// Splits at the last dot that is not the first character: ("notes", ".tar.gz") keeps only ".gz".
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return std::string(kFallback);
  if (name.size() <= kMaxName) return name;
  auto [stem, ext] = split_extension(name);
  if (ext.size() > 16) ext = {};
  return std::string(cut_utf8(stem, kMaxName - ext.size())) + std::string(ext);
}

std::string free_download_path(const std::string& dir, const std::string& name,
                               const std::function<bool(const std::string&)>& exists) {
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  if (!exists(base + name)) return base + name;
  const auto [stem, ext] = split_extension(name);
  for (int i = 1; i < 1000; ++i) {
    std::string candidate = base + std::string(stem) + " (" + std::to_string(i) + ")" + std::string(ext);
    if (!exists(candidate)) return candidate;
  }
  return {};
}

}  // namespace qn
