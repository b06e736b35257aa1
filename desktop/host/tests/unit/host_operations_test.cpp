#include "app/host_operations.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qn {
namespace {

Bridge make_bridge() { return Bridge("main", BridgePolicy("main", kAppOrigin, capability_list()), kAppOrigin); }

TEST(HostOperations, EveryOperationOfTheTableHasExactlyOneHandler) {
  // Registering touches no window: handlers only reach it when called.
  for (const bool developer_tools : {false, true}) {
    auto bridge = make_bridge();
    register_host_operations(bridge, AppSettings{}, MainWindow{"main"}, developer_tools, HostServices{});
    EXPECT_TRUE(bridge.unhandled().empty()) << "developer tools " << developer_tools << ": "
                                            << operation(bridge.unhandled().front()).name;
    // A second registration would replace handlers: it is refused.
    EXPECT_THROW(register_host_operations(bridge, AppSettings{}, MainWindow{"main"}, developer_tools, HostServices{}),
                 std::logic_error);
  }
}

}  // namespace
}  // namespace qn
