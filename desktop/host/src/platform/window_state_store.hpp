#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/window_state.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

// Remembers window geometry in a JSON file written at orderly exit.
class WindowStateStore {
 public:
  explicit WindowStateStore(std::filesystem::path file);

  void load();                                        // missing or corrupt file: empty map
  // And starts tracking it; the saved size is kept at or above `minimum` (logical pixels).
  void restore(const std::string& label, GtkWindow* window, WindowSize minimum);
  bool save();                                        // atomic: temporary file, then rename
  WindowStateMap snapshot() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  void observe(GtkWindow* window);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  WindowStateMap map_;
  std::map<GtkWindow*, std::string> windows_;
  std::vector<SignalGuard> signals_;  // declared last: disconnected before the rest goes
};

// "<config base>/<app id>/.window-state.json"
std::filesystem::path window_state_file(const std::string& app_id);

}  // namespace qn
