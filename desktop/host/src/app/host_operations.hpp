#pragma once
#include "core/settings.hpp"
#include "platform/bridge.hpp"
#include "platform/main_window.hpp"

namespace qn {
// Registers the bridge operations this host serves (application, window and web view queries).
// webview.toggle_devtools only with `developer_tools` (development and test builds).
void register_host_operations(Bridge& bridge, const AppSettings& settings, const MainWindow& window,
                              bool developer_tools);
}  // namespace qn
