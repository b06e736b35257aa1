#include "platform/notifier.hpp"

#include <memory>

namespace qn {
namespace {
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr size_t kMaxRemembered = 256;
}  // namespace

struct DesktopNotifier::Job {
  DesktopNotifier* self;
  ObjectPtr<GDBusConnection> bus;
  DesktopNotification notification;
  std::string page_key;
};

DesktopNotifier::DesktopNotifier(std::string app_name, ClickHandler on_click)
    : app_name_(std::move(app_name)), on_click_(std::move(on_click)) {
  bus_ = ObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus_) return;
  // A well-known sender name matches only signals sent by its current owner.
  for (auto [signal, guard] : {std::pair{"ActionInvoked", &action_subscription_},
                               std::pair{"NotificationClosed", &closed_subscription_}})
    *guard = DBusSubscription(bus_, g_dbus_connection_signal_subscribe(bus_.get(), kName, kName, signal, kPath, nullptr,
                                                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this,
                                                                       nullptr));
  sender_.reset(g_thread_pool_new_full(send, nullptr, drop, 1, FALSE, nullptr));
}

// Jobs still queued are dropped; the one being sent finishes before the notifier goes away.
void DesktopNotifier::stop_sending(GThreadPool* pool) { g_thread_pool_free(pool, TRUE, TRUE); }

void DesktopNotifier::notify(DesktopNotification notification, std::string page_key) {
  if (!sender_) return;
  auto job = std::make_unique<Job>(Job{this, bus_, std::move(notification), std::move(page_key)});
  // The pool owns the job from here (send or drop). A failure to start the thread leaves it queued for the next one.
  g_thread_pool_push(sender_.get(), job.release(), nullptr);
}

void DesktopNotifier::drop(gpointer data) { std::unique_ptr<Job> discarded(static_cast<Job*>(data)); }

void DesktopNotifier::send(gpointer data, gpointer) {
  const std::unique_ptr<Job> job(static_cast<Job*>(data));
  const DesktopNotification& n = job->notification;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Ouvrir");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (n.sound) g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(n.sound->c_str()));
  GVariantPtr reply(g_dbus_connection_call_sync(
      job->bus.get(), kName, kPath, kName, "Notify",
      g_variant_new("(susssasa{sv}i)", job->self->app_name_.c_str(), 0u, n.icon.c_str(), n.summary.c_str(),
                    n.body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr));
  if (reply) {
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    job->self->remember(id, job->page_key);
  }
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
