#include "platform/tray.hpp"

#include <unistd.h>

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

std::filesystem::path runtime_dir() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::filesystem::path base = runtime && *runtime ? runtime : g_get_tmp_dir();
  return base / ("quillnest-tray-" + std::to_string(getpid()));
}

void write_png(GdkPixbuf* image, const std::filesystem::path& file) {
  const auto tmp = file.string() + ".tmp";
  GError* error = nullptr;
  if (!gdk_pixbuf_save(image, tmp.c_str(), "png", &error, nullptr)) {
    GErrorPtr owned(error);
    throw std::runtime_error("cannot write tray icon " + tmp + ": " + owned->message);
  }
  std::filesystem::rename(tmp, file);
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

  dir_ = runtime_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) throw std::runtime_error("cannot create " + dir_.string() + ": " + ec.message());
  const auto initial = dir_ / (id_ + ".png");
  write_png(initial_icon, initial);

  menu_ = ObjectPtr<GtkWidget>::sink(gtk_menu_new());
  for (const auto& [item_id, label] : {std::pair{"show", "Afficher"}, std::pair{"quit", "Quitter Quillnest"}}) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_object_set_data_full(G_OBJECT(item), "qn-item-id", g_strdup(item_id), g_free);
    item_signals_.push_back(connect_signal(item, "activate", +[](GtkMenuItem* mi, gpointer self) {
      static_cast<Tray*>(self)->on_menu_(static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "qn-item-id")));
    }, this));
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

Tray::~Tray() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void Tray::prepare_frames(const std::vector<ObjectPtr<GdkPixbuf>>& frames) {
  frame_files_.clear();
  for (size_t i = 0; i < frames.size(); ++i) {
    frame_files_.push_back(dir_ / (id_ + "-" + std::to_string(i) + ".png"));
    write_png(frames[i].get(), frame_files_.back());
  }
}

void Tray::set_frame(size_t index) {
  if (index < frame_files_.size()) show_file(frame_files_[index]);
}

void Tray::show_file(const std::filesystem::path& file) { api_->set_icon_full(indicator_.get(), file.c_str(), "Quillnest"); }

}  // namespace qn
