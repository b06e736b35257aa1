#include "platform/tray_animation.hpp"

#include <thread>

namespace qn {

std::variant<std::vector<ObjectPtr<GdkPixbuf>>, std::string> load_tray_frames(const std::filesystem::path& dir) {
  std::vector<ObjectPtr<GdkPixbuf>> frames;
  for (size_t i = 0; i < kTrayFrameCount; ++i) {
    const auto file = dir / ("f" + std::to_string(i) + ".png");
    GError* error = nullptr;
    auto image = ObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(file.c_str(), &error));
    if (!image) {
      GErrorPtr owned(error);
      return std::string(owned ? owned->message : ("cannot load " + file.string()).c_str());
    }
    if (!gdk_pixbuf_get_has_alpha(image.get()))
      image = ObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(image.get(), FALSE, 0, 0, 0));
    frames.push_back(std::move(image));
  }
  return frames;
}

void start_tray_animation(std::function<void(size_t)> show_frame) {
  std::thread([show = std::move(show_frame)] {
    for (size_t index = 0;; index = (index + 1) % kTrayFrameCount) {
      struct Swap {
        const std::function<void(size_t)>* show;
        size_t index;
      };
      // Runs at once on the main thread, otherwise queued to the main loop, which is woken.
      g_main_context_invoke_full(
          nullptr, G_PRIORITY_DEFAULT,
          [](gpointer data) -> gboolean {
            auto* swap = static_cast<Swap*>(data);
            (*swap->show)(swap->index);
            return G_SOURCE_REMOVE;
          },
          new Swap{&show, index}, [](gpointer data) { delete static_cast<Swap*>(data); });
      std::this_thread::sleep_for(kTrayFrameInterval);
    }
  }).detach();
}

}  // namespace qn
