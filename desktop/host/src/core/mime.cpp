#include "core/mime.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace qn {
namespace {

constexpr std::string_view kPngMagic = "\x89PNG\r\n\x1a\n";

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff2", "font/woff2"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
    {"mp3", "audio/mpeg"},
}};

}  // namespace

std::string_view mime_for(std::string_view request_path, std::string_view content) {
  const auto slash = request_path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? request_path : request_path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "text/html";
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "png") return content.starts_with(kPngMagic) ? "image/png" : "application/octet-stream";
  for (const auto& [e, mime] : kByExtension)
    if (e == ext) return mime;
  return "application/octet-stream";
}

}  // namespace qn
