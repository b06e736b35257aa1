#include "core/rate_limit.hpp"

namespace qn {

bool RateLimiter::admit(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(1)) recent_.erase(recent_.begin());
  if (recent_.size() >= static_cast<size_t>(per_second_)) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace qn
