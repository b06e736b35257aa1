#include "core/environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qn {
namespace {

TEST(Environment, DmabufSwitchIsSetOnlyWhenAbsent) {
  struct Case {
    const char* before;  // nullptr: unset
    const char* after;
  } cases[] = {{nullptr, "1"}, {"0", "0"}, {"1", "1"}, {"", ""}, {"yes", "yes"}};
  for (const auto& c : cases) {
    if (c.before)
      setenv("WEBKIT_DISABLE_DMABUF_RENDERER", c.before, 1);
    else
      unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    prepare_environment();
    const char* v = getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, c.after) << (c.before ? c.before : "(unset)");
  }
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

}  // namespace
}  // namespace qn
