#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gobject_ptr.hpp"
#include "platform/private_dir.hpp"

namespace qn {

// Status-area icon through the application-indicator library, loaded at run time.
// The indicator takes icon files, so every image is written once to a private folder and the
// icon is switched by pointing the indicator at another file.
class Tray {
 public:
  using MenuHandler = std::function<void(const std::string& item_id)>;

  // Throws std::runtime_error when no indicator library can be loaded.
  Tray(const std::string& id, GdkPixbuf* initial_icon, const std::string& tooltip, MenuHandler on_menu);
  ~Tray();  // the files and their folder go with it
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  const std::string& id() const { return id_; }
  // Writes the frames once; later set_frame(i) shows frame i.
  void prepare_frames(const std::vector<ObjectPtr<GdkPixbuf>>& frames);
  void set_frame(size_t index);
  const std::filesystem::path& icon_dir() const { return dir_.path(); }

 private:
  struct Api;
  void show_file(const std::filesystem::path& file);

  std::string id_;
  DlHandle library_;
  std::unique_ptr<Api> api_;
  PrivateDir dir_;  // outlives the indicator that shows its files
  ObjectPtr<GObject> indicator_;
  ObjectPtr<GtkWidget> menu_;
  std::vector<SignalGuard> item_signals_;
  MenuHandler on_menu_;
  std::vector<std::filesystem::path> frame_files_;
};

}  // namespace qn
