#include "core/resource_dir.hpp"

#include <gtest/gtest.h>

#include <set>

namespace qn {
namespace {

TEST(ResourceDir, InstalledAndDevelopmentLayouts) {
  std::set<std::filesystem::path> dirs;
  auto is_dir = [&](const std::filesystem::path& p) { return dirs.contains(p); };
  EXPECT_EQ(resource_dir("/work/build/host/quillnest", is_dir), std::filesystem::path("/work/build/host"));
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::nullopt);
  dirs.insert("/usr/lib/quillnest");
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::filesystem::path("/usr/lib/quillnest"));
  dirs.insert("/opt/q/lib/quillnest");
  EXPECT_EQ(resource_dir("/opt/q/bin/quillnest", is_dir), std::filesystem::path("/opt/q/lib/quillnest"));
  EXPECT_EQ(tray_frames_dir("/usr/lib/quillnest"), std::filesystem::path("/usr/lib/quillnest/icons/tray-frames"));
}

}  // namespace
}  // namespace qn
