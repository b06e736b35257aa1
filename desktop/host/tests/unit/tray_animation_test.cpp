#include "platform/tray_animation.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qn {
namespace {

TEST(TrayAnimation, FramesRunOnTheMainLoopThreadInOrderAndNeverAfterStop) {
  const auto main_thread = std::this_thread::get_id();
  std::vector<size_t> shown;
  std::atomic<int> off_thread{0};
  auto animation = std::make_unique<TrayAnimation>([&](size_t index) {
    if (std::this_thread::get_id() != main_thread) ++off_thread;
    shown.push_back(index);
  });
  // Nobody runs the main loop yet: the first frame must wait for it, not run on the worker.
  while (!g_main_context_pending(nullptr) && off_thread == 0 && shown.empty()) std::this_thread::yield();
  EXPECT_EQ(off_thread, 0);
  EXPECT_TRUE(shown.empty());

  while (shown.size() < 3) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(off_thread, 0);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i % kTrayFrameCount);

  // Frames posted before the stop are dropped, whenever the loop gets to them.
  animation->stop();
  const size_t at_stop = shown.size();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  animation.reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(shown.size(), at_stop);
}

}  // namespace
}  // namespace qn
