#include "core/capabilities.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qn {
namespace {

TEST(Capabilities, GroupsAreCompleteAndUnique) {
  const auto list = capability_list();
  const std::set<std::string> unique(list.begin(), list.end());
  EXPECT_EQ(unique.size(), list.size());
  for (const char* op : {"notification.notify", "notification.request_permission", "notification.is_permission_granted",
                         "opener.open_url", "window_state.save", "window_state.restore", "deep_link.get_current",
                         "webview.toggle_devtools", "tray.set_icon", "window.start_dragging", "path.resolve_directory",
                         "image.rgba", "menu.popup", "event.emit_to", "resources.close", "app.shell_version"})
    EXPECT_TRUE(unique.contains(op)) << op;
  // Writes that the page has no business with stay out.
  for (const char* op : {"window.set_size", "window.set_title", "window.destroy", "webview.navigate", "opener.open_path"})
    EXPECT_FALSE(unique.contains(op)) << op;
}

}  // namespace
}  // namespace qn
