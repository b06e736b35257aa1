#include "platform/bridge.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qn {
namespace {

Bridge make_bridge() {
  return Bridge("main", BridgePolicy("main", "quillnest://localhost", capability_list()), "quillnest://localhost");
}

TEST(Bridge, AGroupHandlerTakesItsGroupWholeAndNothingElse) {
  for (const auto group : {OpGroup::Voice, OpGroup::Notification, OpGroup::Window}) {
    auto bridge = make_bridge();
    bridge.handle_group(group, [](Op, const nlohmann::json&, BridgeResponder) {});
    std::vector<Op> expected;
    for (const auto& op : kOperations)
      if (op.group != group) expected.push_back(op.id);
    EXPECT_EQ(bridge.unhandled(), expected) << group_name(group);
  }
}

TEST(Bridge, AnOperationGetsOneHandlerOnly) {
  auto bridge = make_bridge();
  EXPECT_EQ(bridge.unhandled().size(), kOperationCount);
  bridge.handle(Op::AppVersion, [](const nlohmann::json&, BridgeResponder) {});
  EXPECT_THROW(bridge.handle(Op::AppVersion, [](const nlohmann::json&, BridgeResponder) {}), std::logic_error);
  bridge.handle(Op::VoiceReset, [](const nlohmann::json&, BridgeResponder) {});
  // The group reaches an operation that already has its own handler.
  EXPECT_THROW(bridge.handle_group(OpGroup::Voice, [](Op, const nlohmann::json&, BridgeResponder) {}),
               std::logic_error);
}

}  // namespace
}  // namespace qn
