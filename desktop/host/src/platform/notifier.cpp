#include "platform/notifier.hpp"

#include "platform/gobject_ptr.hpp"

namespace qn {
namespace {
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr size_t kMaxRemembered = 256;
}  // namespace

struct DesktopNotifier::Job {
  DesktopNotifier* self;
  GDBusConnection* bus;
  DesktopNotification notification;
  std::string page_key;
};

DesktopNotifier::DesktopNotifier(std::string app_name, ClickHandler on_click)
    : app_name_(std::move(app_name)), on_click_(std::move(on_click)) {
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus_) return;
  sender_ = g_thread_pool_new_full(send, nullptr, drop, 1, FALSE, nullptr);
  // A well-known sender name matches only signals sent by its current owner.
  action_subscription_ = g_dbus_connection_signal_subscribe(bus_, kName, kName, "ActionInvoked", kPath, nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  closed_subscription_ = g_dbus_connection_signal_subscribe(bus_, kName, kName, "NotificationClosed", kPath, nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

DesktopNotifier::~DesktopNotifier() {
  if (!bus_) return;
  // Jobs still queued are dropped; the one being sent finishes before the notifier goes away.
  if (sender_) g_thread_pool_free(sender_, TRUE, TRUE);
  g_dbus_connection_signal_unsubscribe(bus_, action_subscription_);
  g_dbus_connection_signal_unsubscribe(bus_, closed_subscription_);
  g_object_unref(bus_);
}

void DesktopNotifier::notify(DesktopNotification notification, std::string page_key) {
  if (!sender_) return;
  auto* job = new Job{this, G_DBUS_CONNECTION(g_object_ref(bus_)), std::move(notification), std::move(page_key)};
  // A failure to start the thread leaves the job queued for the next one.
  g_thread_pool_push(sender_, job, nullptr);
}

void DesktopNotifier::drop(gpointer data) {
  auto* job = static_cast<Job*>(data);
  g_object_unref(job->bus);
  delete job;
}

void DesktopNotifier::send(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  const DesktopNotification& n = job->notification;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Ouvrir");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (n.sound) g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(n.sound->c_str()));
  GVariantPtr reply(g_dbus_connection_call_sync(
      job->bus, kName, kPath, kName, "Notify",
      g_variant_new("(susssasa{sv}i)", job->self->app_name_.c_str(), 0u, n.icon.c_str(), n.summary.c_str(),
                    n.body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr));
  if (reply) {
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    job->self->remember(id, job->page_key);
  }
  drop(job);
}

void DesktopNotifier::remember(guint32 id, std::string page_key) {
  std::lock_guard lock(mutex_);
  if (shown_.size() >= kMaxRemembered) shown_.erase(shown_.begin());
  shown_[id] = std::move(page_key);
}

void DesktopNotifier::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                GVariant* params, gpointer data) {
  auto* self = static_cast<DesktopNotifier*>(data);
  guint32 id = 0;
  std::string key;
  if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(params, "(u&s)", &id, &action);
    if (g_strcmp0(action, "default") != 0) return;
    std::lock_guard lock(self->mutex_);
    auto it = self->shown_.find(id);
    if (it == self->shown_.end()) return;
    key = it->second;
  } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
    g_variant_get(params, "(uu)", &id, nullptr);
    std::lock_guard lock(self->mutex_);
    self->shown_.erase(id);
    return;
  } else {
    return;
  }
  self->on_click_(key);
}

}  // namespace qn
