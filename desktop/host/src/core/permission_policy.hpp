#pragma once
#include <string_view>

namespace qn {

// What a page asks the host for, as far as the host tells them apart.
enum class PermissionRequest { Microphone, Camera, MicrophoneAndCamera, ScreenCapture, Other };

enum class PermissionVerdict { Allow, Deny };

// The app's own page may open the microphone and the camera (voice messages, calls); without an
// answer WebKit refuses them. Screens, anything else, and any request while the view shows a
// document off the app are refused.
PermissionVerdict decide_permission(PermissionRequest request, bool from_app_document);

std::string_view permission_verdict_name(PermissionVerdict v);

}  // namespace qn
