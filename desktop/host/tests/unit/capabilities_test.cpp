#include "core/capabilities.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qn {
namespace {

TEST(Capabilities, TheListIsTheTableAndNamesFindTheirIds) {
  const auto list = capability_list();
  ASSERT_EQ(list.size(), kOperationCount);
  const std::set<std::string> unique(list.begin(), list.end());
  EXPECT_EQ(unique.size(), list.size());
  for (const auto& op : kOperations) {
    EXPECT_TRUE(unique.contains(std::string(op.name))) << op.name;
    EXPECT_EQ(find_operation(op.name), op.id) << op.name;
  }
  for (const char* op : {"notification.notify", "notification.request_permission", "notification.is_permission_granted",
                         "opener.open_url", "deep_link.get_current", "webview.toggle_devtools", "app.shell_version",
                         "window.set_focus", "voice.peer_create", "voice.reset"})
    EXPECT_TRUE(unique.contains(op)) << op;
  // Writes that the page has no business with stay out, and so do names nothing serves.
  for (const char* op : {"window.set_size", "window.set_title", "window.destroy", "webview.navigate",
                         "opener.open_path", "window_state.save", "tray.set_icon", "menu.popup",
                         "path.resolve_directory", "event.emit_to", "voice", "voice.", "Voice.reset", "voice.reset ",
                         ""}) {
    EXPECT_FALSE(unique.contains(op)) << op;
    EXPECT_FALSE(find_operation(op)) << op;
  }
}

}  // namespace
}  // namespace qn
