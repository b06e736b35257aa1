#pragma once
#include <functional>
#include <string>

#include "core/notification_request.hpp"
#include "core/settings.hpp"
#include "platform/bridge.hpp"
#include "platform/main_window.hpp"

namespace qn {

// What the handlers reach beyond the window, each looked up when a call arrives.
struct HostServices {
  std::function<void(DesktopNotification notification, std::string page_key)> notify;
  // The whole voice group, so that it can be relayed elsewhere as one.
  Bridge::GroupHandler voice;
};

// Registers a handler for every operation of the table. webview.toggle_devtools works only with
// `developer_tools` (development and test builds); otherwise it answers that it is not supported.
void register_host_operations(Bridge& bridge, const AppSettings& settings, const MainWindow& window,
                              bool developer_tools, HostServices services);

}  // namespace qn
