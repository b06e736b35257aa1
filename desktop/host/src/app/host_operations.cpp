#include "app/host_operations.hpp"

namespace qn {
namespace {

using json = nlohmann::json;

json size_of(int w, int h) { return {{"width", w}, {"height", h}}; }
json position_of(int x, int y) { return {{"x", x}, {"y", y}}; }

bool has_state(GtkWindow* w, GdkWindowState flag) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  return gdk && (gdk_window_get_state(gdk) & flag);
}

}  // namespace

void register_host_operations(Bridge& bridge, const AppSettings& settings, const MainWindow& mw,
                              bool developer_tools) {
  GtkWindow* w = mw.window;
  WebKitWebView* view = mw.view;
  auto value = [&bridge](const char* op, std::function<json()> get) {
    bridge.handle(op, [get = std::move(get)](const json&, BridgeResponder r) { r.ok(get()); });
  };
  auto action = [&bridge](const char* op, std::function<void()> run) {
    bridge.handle(op, [run = std::move(run)](const json&, BridgeResponder r) {
      run();
      r.ok();
    });
  };

  value("app.identifier", [id = settings.identifier] { return id; });
  value("app.version", [v = settings.version] { return v; });
  value("app.shell_version", [] {
    return "gtk-" + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
           " webkitgtk-" + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
  });
  value("app.bundle_type", [] { return "deb"; });
  value("app.supports_multiple_windows", [] { return false; });

  value("window.title", [w] { return std::string(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); });
  value("window.theme", [w] {
    gboolean dark = FALSE;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(w)), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
  });
  value("window.scale_factor", [w] { return gtk_widget_get_scale_factor(GTK_WIDGET(w)); });
  value("window.inner_size", [view] {
    return size_of(gtk_widget_get_allocated_width(GTK_WIDGET(view)), gtk_widget_get_allocated_height(GTK_WIDGET(view)));
  });
  value("window.outer_size", [w] {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return size_of(width, height);
  });
  value("window.outer_position", [w] {
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return position_of(x, y);
  });
  value("window.inner_position", [w] {
    int x = 0, y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gdk, &x, &y);
    return position_of(x, y);
  });
  value("window.is_visible", [w] { return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))); });
  value("window.is_focused", [w] { return static_cast<bool>(gtk_window_is_active(w)); });
  value("window.is_maximized", [w] { return static_cast<bool>(gtk_window_is_maximized(w)); });
  value("window.is_minimized", [w] { return has_state(w, GDK_WINDOW_STATE_ICONIFIED); });
  value("window.is_fullscreen", [w] { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); });
  value("window.is_decorated", [w] { return static_cast<bool>(gtk_window_get_decorated(w)); });
  value("window.is_resizable", [w] { return static_cast<bool>(gtk_window_get_resizable(w)); });
  value("window.is_closable", [w] { return static_cast<bool>(gtk_window_get_deletable(w)); });
  value("window.is_maximizable", [] { return true; });
  value("window.is_minimizable", [] { return true; });
  value("window.is_always_on_top", [w] { return has_state(w, GDK_WINDOW_STATE_ABOVE); });

  action("window.minimize", [w] { gtk_window_iconify(w); });
  action("window.maximize", [w] { gtk_window_maximize(w); });
  action("window.toggle_maximize", [w] {
    if (gtk_window_is_maximized(w))
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
  });
  action("window.close", [w] { gtk_window_close(w); });  // a close request, as the title bar's button sends
  action("window.set_focus", [w] { present_window(w); });

  // In a release build the operation stays in the capability list but nothing answers it.
  if (developer_tools) {
    action("webview.toggle_devtools", [view] {
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
      if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
    });
  }
  value("webview.list", [label = mw.label] { return json::array({{{"label", label}, {"window", label}}}); });

  value("deep_link.get_current", [] { return json(nullptr); });
}

}  // namespace qn
