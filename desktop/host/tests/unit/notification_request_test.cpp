/*
 * Checks how the options a page passes for a notification become what is sent to the desktop's
 * notification server. desktop_notification takes the JSON options and the app's icon name, and
 * returns nothing when the options are unusable. notification_icon makes the icon choice on its
 * own, so it is tested both directly and through the full conversion.
 */
#include "core/notification_request.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

// The body is escaped because notification servers may read markup in it, while the summary goes
// through unchanged. A missing body becomes empty text and a missing sound stays unset.
TEST(DesktopNotification, KeepsTitleBodyIconAndSoundOnly) {
  const auto n = desktop_notification(
      {{"title", "Alice"}, {"body", "<b>salut</b> & \"toi\""}, {"tag", "x"}, {"sound", "message"}, {"silent", true}},
      "app.quillnest.Desktop");
  // Stops the test here, since the lines below dereference the result.
  ASSERT_TRUE(n);
  EXPECT_EQ(n->summary, "Alice");
  EXPECT_EQ(n->body, "&lt;b&gt;salut&lt;/b&gt; &amp; &quot;toi&quot;");
  EXPECT_EQ(n->icon, "app.quillnest.Desktop");
  EXPECT_EQ(n->sound, "message");

  const auto with_icon = desktop_notification({{"title", "<i>A</i>"}, {"icon", "/icon.svg"}}, "app.quillnest.Desktop");
  EXPECT_EQ(with_icon->summary, "<i>A</i>");  // the summary is plain text for the server
  EXPECT_EQ(with_icon->body, "");
  EXPECT_EQ(with_icon->icon, "app.quillnest.Desktop");
  EXPECT_FALSE(with_icon->sound);

  // The title is the one required field: without it, with a number in its place, or with an array
  // instead of an object, there is no notification.
  EXPECT_FALSE(desktop_notification({{"body", "no title"}}, "q"));
  EXPECT_FALSE(desktop_notification({{"title", 3}}, "q"));
  EXPECT_FALSE(desktop_notification(nlohmann::json::array(), "q"));
}

// Only http and https addresses with a proper host reach the server. Everything else, paths and
// data URLs included, is replaced by the app's icon and does not cause a refusal.
TEST(DesktopNotification, IconIsTheInstalledAppIconUnlessTheServerCanFetchIt) {
  const std::string app = "app.quillnest.Desktop";
  struct Case {
    std::optional<std::string> page;
    std::string sent;
  } cases[] = {
      {std::nullopt, app},
      {"", app},
      {"/icon.svg", app},  // what the client sends: a path of the page, not of this machine
      {"/etc/passwd", app},
      {"/home/alice/.ssh/id_rsa", app},
      {"file:///etc/passwd", app},
      {"../icon.svg", app},
      {"quillnest", app},  // an icon name is the app's to choose, not the page's
      {"dialog-warning", app},
      {"quillnest://localhost/icon.svg", app},
      {"data:image/png;base64,AAAA", app},
      {"https://chat.example.org/avatars/1.png", "https://chat.example.org/avatars/1.png"},
      {"http://127.0.0.1:8787/uploads/7/a.png", "http://127.0.0.1:8787/uploads/7/a.png"},
      {"https:///etc/passwd", app},
      {"https://example.org/a b.png", app},
      {"HTTPS://example.org/a.png", app},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notification_icon(c.page, app), c.sent) << c.page.value_or("(none)");
    nlohmann::json options{{"title", "A"}};
    // Set only when the row has a value, so that an absent icon and an empty one are tested as
    // different inputs.
    if (c.page) options["icon"] = *c.page;
    EXPECT_EQ(desktop_notification(options, app)->icon, c.sent) << c.page.value_or("(none)");
  }
}

}  // namespace
}  // namespace qn
