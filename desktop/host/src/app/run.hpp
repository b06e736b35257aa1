#pragma once
#include <webkit2/webkit2.h>

#include <functional>

namespace qn {

struct RunOptions {
  // Called once the main window exists; only the test build of the host sets it.
  std::function<void(WebKitWebView* main_view)> on_main_window;
};

// Assembles and runs the application; returns the process exit status.
int run(const RunOptions& options = {});

}  // namespace qn
