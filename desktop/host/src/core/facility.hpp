#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qn {

enum class FacilityOutcome { Continue, ExitNow };

// A platform facility registered at start-up: initialised in registration order once the
// toolkit is up, told about the orderly exit in the same order.
struct Facility {
  std::string name;
  std::function<FacilityOutcome()> init;
  std::function<void()> on_exit;
};

class FacilityRegistry {
 public:
  void add(Facility f) { facilities_.push_back(std::move(f)); }
  // Stops at the first facility that asks the process to end (a second instance handing over).
  FacilityOutcome init_all() {
    for (auto& f : facilities_)
      if (f.init && f.init() == FacilityOutcome::ExitNow) return FacilityOutcome::ExitNow;
    return FacilityOutcome::Continue;
  }
  void exit_all() {
    for (auto& f : facilities_)
      if (f.on_exit) f.on_exit();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& f : facilities_) out.push_back(f.name);
    return out;
  }

 private:
  std::vector<Facility> facilities_;
};

}  // namespace qn
