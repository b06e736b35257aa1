#include "app/host_operations.hpp"

#include "platform/opener.hpp"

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
                              bool developer_tools, HostServices services) {
  GtkWindow* w = mw.window;
  WebKitWebView* view = mw.view;
  auto value = [&bridge](Op op, std::function<json()> get) {
    bridge.handle(op, [get = std::move(get)](const json&, BridgeResponder r) { r.ok(get()); });
  };
  auto action = [&bridge](Op op, std::function<void()> run) {
    bridge.handle(op, [run = std::move(run)](const json&, BridgeResponder r) {
      run();
      r.ok();
    });
  };

  value(Op::AppIdentifier, [id = settings.identifier] { return id; });
  value(Op::AppVersion, [v = settings.version] { return v; });
  value(Op::AppShellVersion, [] {
    return "gtk-" + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
           " webkitgtk-" + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
  });
  value(Op::AppBundleType, [] { return "deb"; });
  value(Op::AppSupportsMultipleWindows, [] { return false; });

  value(Op::WindowTitle, [w] { return std::string(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); });
  value(Op::WindowTheme, [w] {
    gboolean dark = FALSE;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(w)), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
  });
  value(Op::WindowScaleFactor, [w] { return gtk_widget_get_scale_factor(GTK_WIDGET(w)); });
  value(Op::WindowInnerSize, [view] {
    return size_of(gtk_widget_get_allocated_width(GTK_WIDGET(view)), gtk_widget_get_allocated_height(GTK_WIDGET(view)));
  });
  value(Op::WindowOuterSize, [w] {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return size_of(width, height);
  });
  value(Op::WindowOuterPosition, [w] {
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return position_of(x, y);
  });
  value(Op::WindowInnerPosition, [w] {
    int x = 0, y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gdk, &x, &y);
    return position_of(x, y);
  });
  value(Op::WindowIsVisible, [w] { return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))); });
  value(Op::WindowIsFocused, [w] { return static_cast<bool>(gtk_window_is_active(w)); });
  value(Op::WindowIsMaximized, [w] { return static_cast<bool>(gtk_window_is_maximized(w)); });
  value(Op::WindowIsMinimized, [w] { return has_state(w, GDK_WINDOW_STATE_ICONIFIED); });
  value(Op::WindowIsFullscreen, [w] { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); });
  value(Op::WindowIsDecorated, [w] { return static_cast<bool>(gtk_window_get_decorated(w)); });
  value(Op::WindowIsResizable, [w] { return static_cast<bool>(gtk_window_get_resizable(w)); });
  value(Op::WindowIsClosable, [w] { return static_cast<bool>(gtk_window_get_deletable(w)); });
  value(Op::WindowIsMaximizable, [] { return true; });
  value(Op::WindowIsMinimizable, [] { return true; });
  value(Op::WindowIsAlwaysOnTop, [w] { return has_state(w, GDK_WINDOW_STATE_ABOVE); });

  action(Op::WindowMinimize, [w] { gtk_window_iconify(w); });
  action(Op::WindowMaximize, [w] { gtk_window_maximize(w); });
  action(Op::WindowToggleMaximize, [w] {
    if (gtk_window_is_maximized(w))
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
  });
  action(Op::WindowClose, [w] { gtk_window_close(w); });  // a close request, as the title bar's button sends
  action(Op::WindowSetFocus, [w] { present_window(w); });

  if (developer_tools) {
    action(Op::WebviewToggleDevtools, [view] {
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
      if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
    });
  } else {
    bridge.handle(Op::WebviewToggleDevtools, [](const json&, BridgeResponder r) {
      r.fail("not supported on this platform: webview.toggle_devtools");
    });
  }
  value(Op::WebviewList, [label = mw.label] { return json::array({{{"label", label}, {"window", label}}}); });

  value(Op::DeepLinkGetCurrent, [] { return json(nullptr); });

  bridge.handle(Op::OpenerOpenUrl, [](const json& args, BridgeResponder r) {
    const auto it = args.find("url");
    r.ok(it != args.end() && it->is_string() && open_external(it->get<std::string>()));
  });

  bridge.handle(Op::NotificationNotify, [notify = std::move(services.notify), icon = settings.identifier](
                                            const json& args, BridgeResponder r) {
    // The icon the package installs is named after the application identifier.
    if (auto n = desktop_notification(args.value("options", json::object()), icon))
      notify(std::move(*n), args.value("key", std::string()));
    r.ok();
  });
  value(Op::NotificationIsPermissionGranted, [] { return true; });
  value(Op::NotificationRequestPermission, [] { return "granted"; });

  bridge.handle_group(OpGroup::Voice, std::move(services.voice));
}

}  // namespace qn
