#include "core/notification_request.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(DesktopNotification, KeepsTitleBodyIconAndSoundOnly) {
  const auto n = desktop_notification(
      {{"title", "Alice"}, {"body", "<b>salut</b> & \"toi\""}, {"tag", "x"}, {"sound", "message"}, {"silent", true}},
      "quillnest");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->summary, "Alice");
  EXPECT_EQ(n->body, "&lt;b&gt;salut&lt;/b&gt; &amp; &quot;toi&quot;");
  EXPECT_EQ(n->icon, "quillnest");
  EXPECT_EQ(n->sound, "message");

  const auto with_icon = desktop_notification({{"title", "<i>A</i>"}, {"icon", "/icon.svg"}}, "quillnest");
  EXPECT_EQ(with_icon->summary, "<i>A</i>");  // the summary is plain text for the server
  EXPECT_EQ(with_icon->body, "");
  EXPECT_EQ(with_icon->icon, "/icon.svg");
  EXPECT_FALSE(with_icon->sound);

  EXPECT_FALSE(desktop_notification({{"body", "no title"}}, "q"));
  EXPECT_FALSE(desktop_notification({{"title", 3}}, "q"));
  EXPECT_FALSE(desktop_notification(nlohmann::json::array(), "q"));
}

}  // namespace
}  // namespace qn
