#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/settings.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

struct MainWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK's toplevel list
  WebKitWebView* view = nullptr;
};

// Builds the window and its web view from the window table. Nothing is loaded yet, so the
// caller can guard the view first; the window is not shown yet: geometry is restored first.
MainWindow create_main_window(const WindowConfig& config, WebKitWebContext* context,
                              WebKitUserContentManager* content, bool developer_extras,
                              bool controlled_by_automation = false);

// The default window icon (also the tray's first image).
ObjectPtr<GdkPixbuf> default_icon_pixbuf();

// Shows, de-iconifies and focuses the window.
void present_window(GtkWindow* window);

}  // namespace qn
