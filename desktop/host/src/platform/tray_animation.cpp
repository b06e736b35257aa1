#include "platform/tray_animation.hpp"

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

// Read and written on the main thread only.
struct TrayAnimation::Shared {
  std::function<void(size_t)> show_frame;
  bool stopped = false;
};

struct TrayAnimation::Post {
  std::shared_ptr<Shared> shared;
  size_t index;
};

TrayAnimation::TrayAnimation(std::function<void(size_t)> show_frame)
    : shared_(std::make_shared<Shared>(Shared{std::move(show_frame)})), worker_([this] { run(); }) {}

TrayAnimation::~TrayAnimation() { stop(); }

void TrayAnimation::stop() {
  shared_->stopped = true;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TrayAnimation::run() {
  std::unique_lock lock(mutex_);
  for (size_t index = 0; !quit_; index = (index + 1) % kTrayFrameCount) {
    auto post = std::make_unique<Post>(Post{shared_, index});
    // The idle source owns the post from here; it is never dispatched on this thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, show_posted, post.release(), drop_post);
    wake_.wait_for(lock, kTrayFrameInterval, [this] { return quit_; });
  }
}

gboolean TrayAnimation::show_posted(gpointer data) {
  const auto& post = *static_cast<Post*>(data);
  if (!post.shared->stopped) post.shared->show_frame(post.index);
  return G_SOURCE_REMOVE;
}

void TrayAnimation::drop_post(gpointer data) { std::unique_ptr<Post> done(static_cast<Post*>(data)); }

}  // namespace qn
