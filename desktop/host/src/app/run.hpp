#pragma once
#include <webkit2/webkit2.h>

#include <functional>

namespace qn {

// Hooks that only the test build of the host sets.
struct RunOptions {
  // Runs once the web context serves the app, before any web view exists; `main_view` answers the
  // main window's view once it has been created.
  std::function<void(WebKitWebContext*, std::function<WebKitWebView*()> main_view)> on_context;
  bool view_controlled_by_automation = false;
  // The inspector and webview.toggle_devtools, as in a development build.
  bool developer_tools = false;
  // Remote voice audio into a clocked fake sink instead of the sound server.
  bool media_fake_sink = false;
  // Runs once the main window exists.
  std::function<void(WebKitWebView* main_view)> on_main_window;
};

// Assembles and runs the application; returns the process exit status.
int run(const RunOptions& options = {});

}  // namespace qn
