#pragma once
#include <webkit2/webkit2.h>

#include <functional>

namespace qn {
// Lets a WebDriver session attach to the existing main web view. Never used by the shipped program.
void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view);
}  // namespace qn
