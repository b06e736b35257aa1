#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/gobject_ptr.hpp"

namespace qn {

inline constexpr size_t kTrayFrameCount = 8;
inline constexpr std::chrono::milliseconds kTrayFrameInterval{225};

// f0.png … f7.png decoded to RGBA; the first failure as text otherwise.
std::variant<std::vector<ObjectPtr<GdkPixbuf>>, std::string> load_tray_frames(const std::filesystem::path& dir);

// A worker thread asks the main loop to show frame 0, 1, … 7, 0, … every interval. It never calls
// `show_frame` itself: each frame is posted as an idle source of the default main context, so the
// call always runs on the thread running the main loop, even once that loop has returned.
class TrayAnimation {
 public:
  explicit TrayAnimation(std::function<void(size_t)> show_frame);
  ~TrayAnimation();  // stop()
  TrayAnimation(const TrayAnimation&) = delete;
  TrayAnimation& operator=(const TrayAnimation&) = delete;

  // Main thread. Once it returns, the worker has ended and no posted frame is shown any more.
  void stop();

 private:
  struct Shared;
  struct Post;
  static gboolean show_posted(gpointer post);
  static void drop_post(gpointer post);
  void run();

  std::shared_ptr<Shared> shared_;  // outlives this object in frames still queued
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::thread worker_;  // declared last: started once the rest exists
};

}  // namespace qn
