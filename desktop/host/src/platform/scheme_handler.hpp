#pragma once
#include <webkit2/webkit2.h>

#include "core/asset_server.hpp"

namespace qn {
// Serves the app's URL scheme from the asset server; must run before any web view exists.
void register_app_scheme(WebKitWebContext* context, const char* scheme, const AssetServer& server);
}  // namespace qn
