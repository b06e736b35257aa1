/*
 * Builds the GTK toplevel and the WebKit view inside it from a window configuration, and supplies
 * the icon and the raising of a window. Size, hints and decorations are set before the view is
 * added, and the maximized and fullscreen requests come last; the window is returned without being
 * shown. present_window is the step that makes it visible.
 */
#include "platform/main_window.hpp"

#include "window_icon.hpp"

namespace qn {

MainWindow create_main_window(const WindowConfig& config, WebKitWebContext* context,
                              WebKitUserContentManager* content, bool developer_extras,
                              bool controlled_by_automation) {
  MainWindow mw;
  mw.label = config.label;
  mw.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(mw.window, config.title.c_str());
  gtk_window_set_default_size(mw.window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  // GDK_HINT_MIN_SIZE names the two fields filled in; the zeroed rest of `geometry` is ignored.
  gtk_window_set_geometry_hints(mw.window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(mw.window, config.resizable);
  gtk_window_set_decorated(mw.window, config.decorations);
  gtk_window_set_deletable(mw.window, config.closable);
  gtk_window_set_keep_above(mw.window, config.always_on_top);
  if (config.centered) gtk_window_set_position(mw.window, GTK_WIN_POS_CENTER);
  gtk_window_set_role(mw.window, config.label.c_str());

  gtk_window_set_icon(mw.window, default_icon_pixbuf().get());

  // webkit_settings_new hands over a full reference, hence adopt. The view takes its own through
  // the "settings" property, so this one can end with the function.
  const auto settings = ObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_user_agent(settings.get(), config.user_agent.c_str());
  webkit_settings_set_enable_developer_extras(settings.get(), developer_extras);
  webkit_settings_set_enable_webrtc(settings.get(), TRUE);
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  webkit_settings_set_enable_mediasource(settings.get(), TRUE);
  // No script access to the clipboard outside a user's gesture: the client copies on clicks
  // (navigator.clipboard) and reads pastes from paste events.
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  // Under test automation the page's console goes to standard output, where the tests keep it.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), controlled_by_automation);
  // The window holds the view (a floating widget until added).
  mw.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                         "settings", settings.get(), "is-controlled-by-automation",
                                         controlled_by_automation, nullptr));

  gtk_container_add(GTK_CONTAINER(mw.window), GTK_WIDGET(mw.view));
  // GTK remembers both requests on a window that is not mapped yet and applies them when it is
  // shown.
  if (config.maximized) gtk_window_maximize(mw.window);
  if (config.fullscreen) gtk_window_fullscreen(mw.window);
  return mw;
}

ObjectPtr<GdkPixbuf> default_icon_pixbuf() {
  // The pixbuf points into kWindowIconRgba without copying and has no destroy function, so that
  // array must outlive it. A row is 32 pixels of 4 bytes, 128 bytes.
  return ObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_data(kWindowIconRgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr));
}

void present_window(GtkWindow* window) {
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_deiconify(window);
  // The time of the event being handled lets the window manager accept the focus request; with no
  // current event GTK gives GDK_CURRENT_TIME.
  gtk_window_present_with_time(window, gtk_get_current_event_time());
}

}  // namespace qn
