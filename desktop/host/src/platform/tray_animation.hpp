#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gobject_ptr.hpp"

namespace qn {

inline constexpr size_t kTrayFrameCount = 8;
inline constexpr std::chrono::milliseconds kTrayFrameInterval{225};

// f0.png … f7.png decoded to RGBA; the first failure as text otherwise.
std::variant<std::vector<ObjectPtr<GdkPixbuf>>, std::string> load_tray_frames(const std::filesystem::path& dir);

// Starts the detached thread that asks the main loop to show frame 0, 1, … 7, 0, … every interval.
// The thread never touches the toolkit; `show_frame` runs on the main thread.
void start_tray_animation(std::function<void(size_t)> show_frame);

}  // namespace qn
