#include "platform/tray.hpp"

#include <stdexcept>

namespace qn {

struct Tray::Api {
  GObject* (*indicator_new)(const gchar*, const gchar*, int);
  void (*set_status)(GObject*, int);
  void (*set_menu)(GObject*, GtkMenu*);
  void (*set_icon_full)(GObject*, const gchar*, const gchar*);
  void (*set_title)(GObject*, const gchar*);
};

namespace {

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

DlHandle open_indicator_library() {
  for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"})
    if (void* h = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) return DlHandle(h);
  throw std::runtime_error("no application indicator library (libayatana-appindicator3 or libappindicator3)");
}

template <class F>
F symbol(void* lib, const char* name) {
  void* s = dlsym(lib, name);
  if (!s) throw std::runtime_error(std::string("indicator library lacks ") + name);
  return reinterpret_cast<F>(s);
}

std::string png_bytes(GdkPixbuf* image) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", &error, nullptr)) {
    GErrorPtr owned(error);
    throw std::runtime_error(std::string("cannot encode a tray icon: ") + (owned ? owned->message : "?"));
  }
  GCharPtr owned(buffer);
  return std::string(buffer, size);
}

}  // namespace

Tray::Tray(const std::string& id, GdkPixbuf* initial_icon, const std::string& tooltip, MenuHandler on_menu)
    : id_(id), library_(open_indicator_library()), api_(std::make_unique<Api>()), on_menu_(std::move(on_menu)) {
  void* lib = library_.get();
  api_->indicator_new = symbol<decltype(Api::indicator_new)>(lib, "app_indicator_new");
  api_->set_status = symbol<decltype(Api::set_status)>(lib, "app_indicator_set_status");
  api_->set_menu = symbol<decltype(Api::set_menu)>(lib, "app_indicator_set_menu");
  api_->set_icon_full = symbol<decltype(Api::set_icon_full)>(lib, "app_indicator_set_icon_full");
  api_->set_title = symbol<decltype(Api::set_title)>(lib, "app_indicator_set_title");

  // The indicator takes files: they go to a fresh folder of ours, never to one that was there.
  dir_ = PrivateDir(private_folder_base(), "quillnest-tray-");
  const auto initial = dir_.write_new(id_ + ".png", png_bytes(initial_icon));

  menu_ = ObjectPtr<GtkWidget>::sink(gtk_menu_new());
  for (const auto& [item_id, label] : {std::pair{"show", "Afficher"}, std::pair{"quit", "Quitter Quillnest"}}) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_object_set_data_full(G_OBJECT(item), "qn-item-id", g_strdup(item_id), g_free);
    item_signals_.push_back(connect_signal(
        item, "activate",
        +[](GtkMenuItem* mi, gpointer self) {
          static_cast<Tray*>(self)->on_menu_(static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "qn-item-id")));
        },
        this));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
  }
  gtk_widget_show_all(menu_.get());

  const std::string indicator_id = "tray-icon tray app " + id_;
  indicator_ =
      ObjectPtr<GObject>::adopt(api_->indicator_new(indicator_id.c_str(), initial.c_str(), kCategoryApplicationStatus));
  if (!indicator_) throw std::runtime_error("cannot create the tray indicator");
  api_->set_status(indicator_.get(), kStatusActive);
  api_->set_menu(indicator_.get(), GTK_MENU(menu_.get()));
  api_->set_title(indicator_.get(), tooltip.c_str());
  show_file(initial);
}

Tray::~Tray() = default;

void Tray::prepare_frames(const std::vector<ObjectPtr<GdkPixbuf>>& frames) {
  frame_files_.clear();
  for (size_t i = 0; i < frames.size(); ++i)
    frame_files_.push_back(dir_.write_new(id_ + "-" + std::to_string(i) + ".png", png_bytes(frames[i].get())));
}

void Tray::set_frame(size_t index) {
  if (index < frame_files_.size()) show_file(frame_files_[index]);
}

void Tray::show_file(const std::filesystem::path& file) { api_->set_icon_full(indicator_.get(), file.c_str(), "Quillnest"); }

}  // namespace qn
