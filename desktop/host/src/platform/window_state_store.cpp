/*
 * Carries window geometry between GTK and a map of records keyed by label. load fills the map,
 * restore applies a window's record and connects the handlers, and each later event folds a fresh
 * observation into that record until save writes the map out. Load has to come before restore,
 * because it replaces the whole map. The mutex guards the map and is not held during GTK calls.
 */
#include "platform/window_state_store.hpp"

#include <fstream>
#include <sstream>

namespace qn {
namespace {

// GTK reports logical pixels and the record holds physical ones, so x = 100 at scale 2 is stored
// as 200. A window not yet realized has no GdkWindow and counts as neither iconified nor
// fullscreen.
WindowObservation observe_window(GtkWindow* w) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w, &x, &y);
  gtk_window_get_size(w, &width, &height);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  return {x * scale,
          y * scale,
          static_cast<std::uint32_t>(width * scale),
          static_cast<std::uint32_t>(height * scale),
          static_cast<bool>(gtk_window_is_maximized(w)),
          (state & GDK_WINDOW_STATE_ICONIFIED) != 0,
          static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))),
          static_cast<bool>(gtk_window_get_decorated(w)),
          (state & GDK_WINDOW_STATE_FULLSCREEN) != 0};
}

// Each monitor is scaled by its own factor, giving the physical units of the saved positions:
// 1920x1080 at scale 2 becomes 3840x2160.
std::vector<MonitorArea> monitors_of(GtkWindow* w) {
  std::vector<MonitorArea> out;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int s = gdk_monitor_get_scale_factor(m);
    out.push_back({r.x * s, r.y * s, r.width * s, r.height * s});
  }
  return out;
}

}  // namespace

std::filesystem::path window_state_file(const std::string& app_id) {
  return std::filesystem::path(g_get_user_config_dir()) / app_id / ".window-state.json";
}

WindowStateStore::WindowStateStore(std::filesystem::path file) : file_(std::move(file)) {}

void WindowStateStore::load() {
  std::ifstream in(file_);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  std::lock_guard lock(mutex_);
  map_ = parse_window_state(text.str());
}

void WindowStateStore::restore(const std::string& label, GtkWindow* w, WindowSize minimum) {
  std::optional<WindowRecord> saved;
  {
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(label); it != map_.end()) saved = it->second;
    windows_[w] = label;
  }
  // The record was copied under the lock, so the GTK calls below work on the copy without holding
  // it.
  if (saved) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    gtk_window_set_decorated(w, saved->decorated);
    // A position that fails the check against the present monitors is skipped, leaving placement
    // to the window manager; the size is still restored.
    if (position_on_monitors(saved->x, saved->y, monitors_of(w))) gtk_window_move(w, saved->x / scale, saved->y / scale);
    const WindowSize size = restored_size(*saved, minimum, scale);
    gtk_window_resize(w, size.width, size.height);
    if (saved->maximized) gtk_window_maximize(w);
    if (saved->fullscreen) gtk_window_fullscreen(w);
  } else {
    WindowRecord fresh;
    track(fresh, observe_window(w));
    std::lock_guard lock(mutex_);
    map_[label] = fresh;
  }
  // A window saved as hidden stays hidden, while one without a record is shown.
  if (!saved || saved->visible) {
    gtk_widget_show_all(GTK_WIDGET(w));
    gtk_window_present(w);
  }
  signals_.push_back(connect_signal(w, "configure-event", on_configure, this));
  signals_.push_back(connect_signal(w, "window-state-event", on_state, this));
}

gboolean WindowStateStore::on_configure(GtkWidget* widget, GdkEvent*, gpointer self) {
  static_cast<WindowStateStore*>(self)->observe(GTK_WINDOW(widget));
  // FALSE lets GTK's own handling of the event go on.
  return FALSE;
}

gboolean WindowStateStore::on_state(GtkWidget* widget, GdkEventWindowState*, gpointer self) {
  static_cast<WindowStateStore*>(self)->observe(GTK_WINDOW(widget));
  return FALSE;
}

void WindowStateStore::observe(GtkWindow* w) {
  const WindowObservation now = observe_window(w);
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(w); it != windows_.end()) track(map_[it->second], now);
}

WindowStateMap WindowStateStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return map_;
}

bool WindowStateStore::save() {
  // observe takes the mutex itself, and it is not recursive, so it must not be held here.
  for (const auto& [w, label] : windows_) observe(w);
  const std::string text = serialize_window_state(snapshot());
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const auto tmp = file_.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first brings buffered write errors into the check below, and the block closes the
    // stream before the rename.
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(tmp, file_, ec);
  return !ec;
}

}  // namespace qn
