#include "platform/view_guard.hpp"

#include <exception>
#include <utility>

#include "core/permission_policy.hpp"

namespace qn {

ViewGuard::ViewGuard(WebKitWebView* view, NavigationPolicy policy, std::string entry_url, Opener open_externally,
                     bool inspector)
    : policy_(std::move(policy)),
      entry_url_(std::move(entry_url)),
      open_externally_(std::move(open_externally)),
      inspector_(inspector) {
  signals_.push_back(connect_signal(view, "decide-policy", on_decide_policy, this));
  signals_.push_back(connect_signal(view, "load-changed", on_load_changed, this));
  signals_.push_back(connect_signal(view, "context-menu", on_context_menu, this));
  signals_.push_back(connect_signal(view, "permission-request", on_permission_request, this));
}

gboolean ViewGuard::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) {
  PermissionRequest kind = PermissionRequest::Other;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (webkit_user_media_permission_is_for_display_device(media))
      kind = PermissionRequest::ScreenCapture;
    else if (audio && video)
      kind = PermissionRequest::MicrophoneAndCamera;
    else if (audio)
      kind = PermissionRequest::Microphone;
    else if (video)
      kind = PermissionRequest::Camera;
  }
  const char* uri = webkit_web_view_get_uri(view);
  const bool from_app = static_cast<ViewGuard*>(self)->policy_.is_app_document(uri ? uri : "");
  if (decide_permission(kind, from_app) == PermissionVerdict::Allow) {
    webkit_permission_request_allow(request);
  } else {
    g_warning("permission: refused a %s request", kind == PermissionRequest::ScreenCapture ? "screen capture" : "device");
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean ViewGuard::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  try {
    return static_cast<ViewGuard*>(self)->decide(decision, type);
  } catch (const std::exception& e) {
    g_warning("navigation: %s", e.what());
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
}

bool ViewGuard::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A second look at what the main frame is about to show; the rest is WebKit's to decide.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || policy_.is_app_document(uri ? uri : ""))
      return false;
    g_warning("navigation: refused a response off the app for the main view");
    webkit_policy_decision_ignore(decision);
    return true;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationRequest request{
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationTarget::NewWindow : NavigationTarget::SameView,
      uri ? uri : "",
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
          webkit_navigation_action_is_user_gesture(action) && !webkit_navigation_action_is_redirect(action)};
  const NavigationVerdict verdict = policy_.decide(request);
  if (verdict == NavigationVerdict::Load) {
    webkit_policy_decision_use(decision);
    return true;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenExternally) {
    open_externally_(request.uri);
  } else {
    // The address stays out of the log: it may carry anything.
    g_warning("navigation: refused a %s off the app",
              request.target == NavigationTarget::NewWindow ? "new window" : "load");
  }
  return true;
}

void ViewGuard::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<ViewGuard*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (self->policy_.is_app_document(uri ? uri : "") || !self->policy_.is_app_document(self->entry_url_)) return;
  g_warning("navigation: the main view committed a document off the app; back to the app");
  webkit_web_view_load_uri(view, self->entry_url_.c_str());
}

gboolean ViewGuard::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                    gpointer data) {
  const bool inspector = static_cast<ViewGuard*>(data)->inspector_;
  // Decide on a copy of the list: removing an item changes the menu's own.
  std::vector<WebKitContextMenuItem*> removed;
  bool previous_was_separator = true;  // no separator at the top
  WebKitContextMenuItem* last_kept = nullptr;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    const bool separator = webkit_context_menu_item_is_separator(item);
    const bool keep = separator ? !previous_was_separator
                                : keeps_context_menu_action(webkit_context_menu_item_get_stock_action(item), inspector);
    if (!keep) {
      removed.push_back(item);
      continue;
    }
    previous_was_separator = separator;
    last_kept = item;
  }
  if (last_kept && webkit_context_menu_item_is_separator(last_kept)) removed.push_back(last_kept);
  for (auto* item : removed) webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

bool keeps_context_menu_action(WebKitContextMenuAction action, bool inspector) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return inspector;
    default:
      return false;  // open link/image/frame/media, new windows, downloads, back/forward/stop/reload, custom
  }
}

}  // namespace qn
