#include "core/resource_dir.hpp"

namespace qn {

std::optional<std::filesystem::path> resource_dir(const std::filesystem::path& executable,
                                                  const std::function<bool(const std::filesystem::path&)>& is_dir) {
  const auto exe_dir = executable.parent_path();
  if (exe_dir.empty()) return std::nullopt;
  if (exe_dir.filename() != "bin") return exe_dir;
  for (const auto& candidate : {exe_dir.parent_path() / "lib" / "quillnest", std::filesystem::path("/usr/lib/quillnest")})
    if (is_dir(candidate)) return candidate;
  return std::nullopt;
}

std::filesystem::path tray_frames_dir(const std::filesystem::path& resources) { return resources / "icons" / "tray-frames"; }

}  // namespace qn
