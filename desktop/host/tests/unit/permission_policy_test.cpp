#include "core/permission_policy.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(PermissionPolicy, OnlyTheAppsOwnPageGetsTheMicrophoneAndCamera) {
  using R = PermissionRequest;
  struct Case {
    R request;
    bool app;
    PermissionVerdict verdict;
  };
  const Case cases[] = {
      {R::Microphone, true, PermissionVerdict::Allow},
      {R::Camera, true, PermissionVerdict::Allow},
      {R::MicrophoneAndCamera, true, PermissionVerdict::Allow},
      {R::ScreenCapture, true, PermissionVerdict::Deny},
      {R::Other, true, PermissionVerdict::Deny},
      // a document off the app (it should never commit, but if it does) gets nothing
      {R::Microphone, false, PermissionVerdict::Deny},
      {R::MicrophoneAndCamera, false, PermissionVerdict::Deny},
      {R::ScreenCapture, false, PermissionVerdict::Deny},
      {R::Other, false, PermissionVerdict::Deny},
  };
  for (const auto& c : cases)
    EXPECT_EQ(permission_verdict_name(decide_permission(c.request, c.app)), permission_verdict_name(c.verdict))
        << static_cast<int>(c.request) << (c.app ? " from the app" : " off the app");
}

}  // namespace
}  // namespace qn
