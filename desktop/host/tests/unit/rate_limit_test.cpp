#include "core/rate_limit.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(RateLimiter, AdmitsAHundredPerSlidingSecond) {
  using namespace std::chrono_literals;
  RateLimiter limiter(100);
  const auto t0 = RateLimiter::Clock::time_point{} + 100s;
  int admitted = 0;
  for (int i = 0; i < 150; ++i) admitted += limiter.admit(t0 + i * 5ms);  // 200 calls per second
  EXPECT_EQ(admitted, 100);
  EXPECT_FALSE(limiter.admit(t0 + 999ms));
  EXPECT_TRUE(limiter.admit(t0 + 1000ms)) << "the first call of the window has aged out";
  RateLimiter steady(100);
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(steady.admit(t0 + i * 20ms)) << i;  // 50 per second, all pass
}

}  // namespace
}  // namespace qn
