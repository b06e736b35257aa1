#include "core/permission_policy.hpp"

namespace qn {

PermissionVerdict decide_permission(PermissionRequest request, bool from_app_document) {
  if (!from_app_document) return PermissionVerdict::Deny;
  switch (request) {
    case PermissionRequest::Microphone:
    case PermissionRequest::Camera:
    case PermissionRequest::MicrophoneAndCamera: return PermissionVerdict::Allow;
    case PermissionRequest::ScreenCapture:
    case PermissionRequest::Other: return PermissionVerdict::Deny;
  }
  return PermissionVerdict::Deny;
}

std::string_view permission_verdict_name(PermissionVerdict v) {
  return v == PermissionVerdict::Allow ? "allow" : "deny";
}

}  // namespace qn
