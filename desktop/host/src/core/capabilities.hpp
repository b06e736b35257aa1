#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Who serves an operation. A group is served by one place, so the voice group can be handed whole
// to another process.
enum class OpGroup : std::uint8_t { App, Window, Webview, DeepLink, Opener, Notification, Voice };

// Every host operation the main window's page may call. Each one has exactly one handler: the
// bridge dispatches by this id, and start-up refuses to run with one unserved.
enum class Op : std::uint8_t {
  AppIdentifier,
  AppVersion,
  AppShellVersion,
  AppBundleType,
  AppSupportsMultipleWindows,
  WindowTitle,
  WindowTheme,
  WindowScaleFactor,
  WindowInnerSize,
  WindowOuterSize,
  WindowOuterPosition,
  WindowInnerPosition,
  WindowIsVisible,
  WindowIsFocused,
  WindowIsMaximized,
  WindowIsMinimized,
  WindowIsFullscreen,
  WindowIsDecorated,
  WindowIsResizable,
  WindowIsClosable,
  WindowIsMaximizable,
  WindowIsMinimizable,
  WindowIsAlwaysOnTop,
  WindowMinimize,
  WindowMaximize,
  WindowToggleMaximize,
  WindowClose,
  WindowSetFocus,
  WebviewList,
  WebviewToggleDevtools,
  DeepLinkGetCurrent,
  OpenerOpenUrl,
  NotificationNotify,
  NotificationIsPermissionGranted,
  NotificationRequestPermission,
  VoicePeerCreate,
  VoicePeerClose,
  VoiceCreateOffer,
  VoiceCreateAnswer,
  VoiceSetLocalDescription,
  VoiceSetRemoteDescription,
  VoiceAddIceCandidate,
  VoiceRestartIce,
  VoiceSetTrack,
  VoiceAudioFrames,
  VoiceSetOutput,
  VoiceSetDeafened,
  VoiceOutputDevices,
  VoiceSetOutputDevice,
  VoiceGetStats,
  VoiceReset,
};
inline constexpr Op kLastOp = Op::VoiceReset;  // moves with the end of the list

struct Operation {
  Op id;
  OpGroup group;
  std::string_view name;  // "group.operation", as the page calls it
};

// In the order of `Op`.
inline constexpr std::array kOperations{
    Operation{Op::AppIdentifier, OpGroup::App, "app.identifier"},
    Operation{Op::AppVersion, OpGroup::App, "app.version"},
    Operation{Op::AppShellVersion, OpGroup::App, "app.shell_version"},
    Operation{Op::AppBundleType, OpGroup::App, "app.bundle_type"},
    Operation{Op::AppSupportsMultipleWindows, OpGroup::App, "app.supports_multiple_windows"},
    Operation{Op::WindowTitle, OpGroup::Window, "window.title"},
    Operation{Op::WindowTheme, OpGroup::Window, "window.theme"},
    Operation{Op::WindowScaleFactor, OpGroup::Window, "window.scale_factor"},
    Operation{Op::WindowInnerSize, OpGroup::Window, "window.inner_size"},
    Operation{Op::WindowOuterSize, OpGroup::Window, "window.outer_size"},
    Operation{Op::WindowOuterPosition, OpGroup::Window, "window.outer_position"},
    Operation{Op::WindowInnerPosition, OpGroup::Window, "window.inner_position"},
    Operation{Op::WindowIsVisible, OpGroup::Window, "window.is_visible"},
    Operation{Op::WindowIsFocused, OpGroup::Window, "window.is_focused"},
    Operation{Op::WindowIsMaximized, OpGroup::Window, "window.is_maximized"},
    Operation{Op::WindowIsMinimized, OpGroup::Window, "window.is_minimized"},
    Operation{Op::WindowIsFullscreen, OpGroup::Window, "window.is_fullscreen"},
    Operation{Op::WindowIsDecorated, OpGroup::Window, "window.is_decorated"},
    Operation{Op::WindowIsResizable, OpGroup::Window, "window.is_resizable"},
    Operation{Op::WindowIsClosable, OpGroup::Window, "window.is_closable"},
    Operation{Op::WindowIsMaximizable, OpGroup::Window, "window.is_maximizable"},
    Operation{Op::WindowIsMinimizable, OpGroup::Window, "window.is_minimizable"},
    Operation{Op::WindowIsAlwaysOnTop, OpGroup::Window, "window.is_always_on_top"},
    Operation{Op::WindowMinimize, OpGroup::Window, "window.minimize"},
    Operation{Op::WindowMaximize, OpGroup::Window, "window.maximize"},
    Operation{Op::WindowToggleMaximize, OpGroup::Window, "window.toggle_maximize"},
    Operation{Op::WindowClose, OpGroup::Window, "window.close"},
    Operation{Op::WindowSetFocus, OpGroup::Window, "window.set_focus"},
    Operation{Op::WebviewList, OpGroup::Webview, "webview.list"},
    Operation{Op::WebviewToggleDevtools, OpGroup::Webview, "webview.toggle_devtools"},
    Operation{Op::DeepLinkGetCurrent, OpGroup::DeepLink, "deep_link.get_current"},
    Operation{Op::OpenerOpenUrl, OpGroup::Opener, "opener.open_url"},
    Operation{Op::NotificationNotify, OpGroup::Notification, "notification.notify"},
    Operation{Op::NotificationIsPermissionGranted, OpGroup::Notification, "notification.is_permission_granted"},
    Operation{Op::NotificationRequestPermission, OpGroup::Notification, "notification.request_permission"},
    Operation{Op::VoicePeerCreate, OpGroup::Voice, "voice.peer_create"},
    Operation{Op::VoicePeerClose, OpGroup::Voice, "voice.peer_close"},
    Operation{Op::VoiceCreateOffer, OpGroup::Voice, "voice.create_offer"},
    Operation{Op::VoiceCreateAnswer, OpGroup::Voice, "voice.create_answer"},
    Operation{Op::VoiceSetLocalDescription, OpGroup::Voice, "voice.set_local_description"},
    Operation{Op::VoiceSetRemoteDescription, OpGroup::Voice, "voice.set_remote_description"},
    Operation{Op::VoiceAddIceCandidate, OpGroup::Voice, "voice.add_ice_candidate"},
    Operation{Op::VoiceRestartIce, OpGroup::Voice, "voice.restart_ice"},
    Operation{Op::VoiceSetTrack, OpGroup::Voice, "voice.set_track"},
    Operation{Op::VoiceAudioFrames, OpGroup::Voice, "voice.audio_frames"},
    Operation{Op::VoiceSetOutput, OpGroup::Voice, "voice.set_output"},
    Operation{Op::VoiceSetDeafened, OpGroup::Voice, "voice.set_deafened"},
    Operation{Op::VoiceOutputDevices, OpGroup::Voice, "voice.output_devices"},
    Operation{Op::VoiceSetOutputDevice, OpGroup::Voice, "voice.set_output_device"},
    Operation{Op::VoiceGetStats, OpGroup::Voice, "voice.get_stats"},
    Operation{Op::VoiceReset, OpGroup::Voice, "voice.reset"},
};

inline constexpr std::size_t kOperationCount = kOperations.size();

constexpr std::string_view group_name(OpGroup g) {
  switch (g) {
    case OpGroup::App: return "app";
    case OpGroup::Window: return "window";
    case OpGroup::Webview: return "webview";
    case OpGroup::DeepLink: return "deep_link";
    case OpGroup::Opener: return "opener";
    case OpGroup::Notification: return "notification";
    case OpGroup::Voice: return "voice";
  }
  return {};
}

constexpr const Operation& operation(Op id) { return kOperations[static_cast<std::size_t>(id)]; }

// The table is indexed by id, every name is unique and starts with its group's name and a dot.
consteval bool operations_are_consistent() {
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    const Operation& op = kOperations[i];
    if (static_cast<std::size_t>(op.id) != i) return false;
    const std::string_view group = group_name(op.group);
    if (!op.name.starts_with(group) || op.name.size() <= group.size() + 1 || op.name[group.size()] != '.')
      return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kOperations[j].name == op.name) return false;
  }
  return static_cast<std::size_t>(kLastOp) + 1 == kOperationCount;
}
static_assert(operations_are_consistent(), "kOperations must list each Op once, in order, under its group");

std::optional<Op> find_operation(std::string_view name);

// The names of every operation, for the bridge's allow-list.
std::vector<std::string> capability_list();

}  // namespace qn
