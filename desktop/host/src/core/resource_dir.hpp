#pragma once
#include <filesystem>
#include <functional>
#include <optional>

namespace qn {
// Resource directory: for an installed executable (in a "bin" directory) the product's directory under
// the neighbouring "lib", else under the system-wide library directory; otherwise the executable's own
// directory (development build).
std::optional<std::filesystem::path> resource_dir(const std::filesystem::path& executable,
                                                  const std::function<bool(const std::filesystem::path&)>& is_dir);

std::filesystem::path tray_frames_dir(const std::filesystem::path& resources);
}  // namespace qn
