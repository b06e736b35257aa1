#include "core/dbus_names.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(SingleInstanceNames, BusNameAndObjectPath) {
  EXPECT_EQ(single_instance_bus_name("app.quillnest.Desktop"), "app.quillnest.Desktop.SingleInstance");
  EXPECT_EQ(single_instance_object_path("app.quillnest.Desktop.SingleInstance"), "/app/quillnest/Desktop/SingleInstance");
  EXPECT_EQ(single_instance_object_path("org.my-company.chat-app.SingleInstance"), "/org/my_company/chat_app/SingleInstance");
}

}  // namespace
}  // namespace qn
