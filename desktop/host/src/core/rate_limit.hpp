#pragma once
#include <chrono>
#include <vector>

namespace qn {

// Admits at most `per_second` calls in any one-second window that starts at an admitted call.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(int per_second) : per_second_(per_second) {}
  bool admit(Clock::time_point now);

 private:
  int per_second_;
  std::vector<Clock::time_point> recent_;  // admitted calls of the last second, oldest first
};

}  // namespace qn
