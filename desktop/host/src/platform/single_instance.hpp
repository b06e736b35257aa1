#pragma once
#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/gobject_ptr.hpp"

namespace qn {

enum class InstanceRole { First, Second, Unguarded };

// Owns "<id>.SingleInstance" on the session bus, or hands over to the process that owns it.
class SingleInstanceGuard {
 public:
  SingleInstanceGuard(std::string app_id, std::function<void()> on_second_start);
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // For a second start this has already called the first instance when it returns.
  InstanceRole acquire();

 private:
  std::string app_id_;
  std::function<void()> on_second_start_;
  ObjectPtr<GDBusConnection> connection_;
  DBusRegistration registration_;  // declared last: unregistered before the connection goes
};

}  // namespace qn
