#include "platform/view_guard.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(ContextMenu, KeepsEditingAndClipboardItemsOnly) {
  struct Case {
    WebKitContextMenuAction action;
    bool kept;
  } cases[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, true},
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, true},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, true},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, true},
      {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, true},
      {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, true},
      {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, true},
      {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, true},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_STOP, false},
      {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, false},
      {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false},
      {static_cast<WebKitContextMenuAction>(9999), false},  // an item a later WebKit adds
  };
  for (const auto& c : cases) EXPECT_EQ(keeps_context_menu_action(c.action, false), c.kept) << c.action;
  // The inspector is the only item that depends on the build.
  for (const auto& c : cases)
    EXPECT_EQ(keeps_context_menu_action(c.action, true), c.kept || c.action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)
        << c.action;
}

}  // namespace
}  // namespace qn
