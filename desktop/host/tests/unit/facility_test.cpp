#include "core/facility.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn {
namespace {

TEST(FacilityRegistry, InitialisesInOrderAndStopsWhenOneHandsOver) {
  std::vector<std::string> calls;
  FacilityRegistry r;
  r.add({"a", [&] { calls.push_back("init a"); return FacilityOutcome::Continue; }, [&] { calls.push_back("exit a"); }});
  r.add({"b", [&] { calls.push_back("init b"); return FacilityOutcome::ExitNow; }, {}});
  r.add({"c", [&] { calls.push_back("init c"); return FacilityOutcome::Continue; }, {}});
  EXPECT_EQ(r.init_all(), FacilityOutcome::ExitNow);
  r.exit_all();
  EXPECT_EQ(calls, (std::vector<std::string>{"init a", "init b", "exit a"}));
  EXPECT_EQ(r.names(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace qn
