#pragma once
#include <gio/gio.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/notification_request.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

// Sends desktop notifications to org.freedesktop.Notifications off the main thread, in the order
// the page made them, and reports
// default-action clicks, accepted only from the notification server itself.
class DesktopNotifier {
 public:
  using ClickHandler = std::function<void(const std::string& page_key)>;

  DesktopNotifier(std::string app_name, ClickHandler on_click);
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void notify(DesktopNotification notification, std::string page_key);  // failures are silent

 private:
  struct Job;
  static void send(gpointer job, gpointer);
  static void drop(gpointer job);
  static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                        GVariant* params, gpointer self);
  void remember(guint32 id, std::string page_key);

  static void stop_sending(GThreadPool* pool);

  std::string app_name_;
  ClickHandler on_click_;
  std::mutex mutex_;
  std::map<guint32, std::string> shown_;  // server id -> page key
  ObjectPtr<GDBusConnection> bus_;
  DBusSubscription action_subscription_, closed_subscription_;
  // One thread, so notifications keep their order. Declared last: it stops first.
  UniqueFree<GThreadPool, stop_sending> sender_;
};

}  // namespace qn
