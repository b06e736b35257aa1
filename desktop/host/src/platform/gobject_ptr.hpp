/*
 * Small move-aware owners that tie GLib, GObject, D-Bus and dlopen resources to C++ scope.
 * ObjectPtr counts references and can be copied, while the guard classes and DlHandle hold a plain
 * id or handle with one owner, so a move leaves the source empty. Zero or null stands for "nothing
 * held" throughout, which lets destructors and reset run on an empty or moved-from object. The
 * D-Bus owners build on ObjectPtr to keep the connection alive until they have used it to undo
 * their id.
 */
#pragma once
// Ownership helpers for GLib/GObject resources: every acquisition states how it owns the object.
#include <dlfcn.h>
#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <utility>

namespace qn {

template <class T>
class ObjectPtr {
 public:
  ObjectPtr() = default;
  static ObjectPtr adopt(T* p) { return ObjectPtr(p); }  // takes over a reference we were given
  static ObjectPtr ref(T* p) { return ObjectPtr(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  // For an object fresh from a constructor that returns a floating reference: the floating one
  // becomes ours. On an object that is not floating it adds a reference like ref, so a reference
  // already owned belongs in adopt instead.
  static ObjectPtr sink(T* p) { return ObjectPtr(p ? static_cast<T*>(g_object_ref_sink(p)) : nullptr); }
  ObjectPtr(const ObjectPtr& o) : p_(o.p_ ? static_cast<T*>(g_object_ref(o.p_)) : nullptr) {}
  ObjectPtr(ObjectPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  // Taking the argument by value serves both copy and move assignment. After the swap, `o` carries
  // the old object and releases it on return, so assigning a pointer to itself is harmless.
  ObjectPtr& operator=(ObjectPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ObjectPtr() {
    if (p_) g_object_unref(p_);
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  explicit ObjectPtr(T* p) : p_(p) {}
  T* p_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GBytesDeleter {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct GVariantDeleter {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// For boxed and other non-GObject types released by one function, e.g.
// UniqueFree<WebKitUserScript, webkit_user_script_unref>.
template <auto Release>
struct FnDeleter {
  template <class T>
  void operator()(T* p) const {
    // unique_ptr does not call its deleter for null, so Release needs no null check.
    Release(p);
  }
};
template <class T, auto Release>
using UniqueFree = std::unique_ptr<T, FnDeleter<Release>>;
using DBusNodeInfoPtr = UniqueFree<GDBusNodeInfo, g_dbus_node_info_unref>;

// Removes a main-context source when it goes out of scope.
class SourceGuard {
 public:
  SourceGuard() = default;
  explicit SourceGuard(guint id) : id_(id) {}
  SourceGuard(SourceGuard&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  SourceGuard& operator=(SourceGuard&& o) noexcept {
    reset();
    id_ = std::exchange(o.id_, 0);
    return *this;
  }
  ~SourceGuard() { reset(); }
  void reset() {
    // The id is zeroed before g_source_remove runs, because removal may call the source's destroy
    // notify and that could reach this guard again.
    if (id_) g_source_remove(std::exchange(id_, 0));
  }
  // Gives up the id without removing the source. A callback about to return G_SOURCE_REMOVE needs
  // this, since GLib then destroys the source itself and a later reset would name an id that is
  // gone.
  guint release() { return std::exchange(id_, 0); }

 private:
  guint id_ = 0;
};

// Disconnects a signal handler when it goes out of scope. It watches the instance, so an
// instance finalised first leaves nothing to disconnect. Main thread only.
class SignalGuard {
 public:
  SignalGuard() = default;
  SignalGuard(gpointer instance, gulong id) : instance_(instance), id_(id) { watch(); }
  SignalGuard(SignalGuard&& o) noexcept { take(o); }
  SignalGuard& operator=(SignalGuard&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  ~SignalGuard() { reset(); }
  void reset() {
    if (instance_) {
      // GObject writes null to this address when the instance is finalised, so the address must be
      // withdrawn before the guard's memory goes away.
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (id_) g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  void watch() {
    if (instance_) g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  void take(SignalGuard& o) {
    // The weak pointer is registered by address, so a move cannot just copy the fields: the old
    // guard's address is withdrawn, then watch registers this one's.
    if (o.instance_) g_object_remove_weak_pointer(G_OBJECT(o.instance_), &o.instance_);
    instance_ = std::exchange(o.instance_, nullptr);
    id_ = std::exchange(o.id_, 0);
    watch();
  }
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

// Connects `handler` with `data` and returns the guard that disconnects it.
template <class Handler>
[[nodiscard]] SignalGuard connect_signal(gpointer instance, const char* signal, Handler handler, gpointer data) {
  return SignalGuard(instance, g_signal_connect(instance, signal, G_CALLBACK(handler), data));
}

// Ends a D-Bus signal subscription; keeps its connection alive until then.
class DBusSubscription {
 public:
  DBusSubscription() = default;
  DBusSubscription(ObjectPtr<GDBusConnection> bus, guint id) : bus_(std::move(bus)), id_(id) {}
  DBusSubscription(DBusSubscription&& o) noexcept : bus_(std::move(o.bus_)), id_(std::exchange(o.id_, 0)) {}
  DBusSubscription& operator=(DBusSubscription&& o) noexcept {
    reset();
    bus_ = std::move(o.bus_);
    id_ = std::exchange(o.id_, 0);
    return *this;
  }
  ~DBusSubscription() { reset(); }
  void reset() {
    // Unsubscribing needs a live connection, so the reference is dropped after it. A moved-from
    // object has both members empty and skips the call.
    if (bus_ && id_) g_dbus_connection_signal_unsubscribe(bus_.get(), id_);
    id_ = 0;
    bus_ = {};
  }

 private:
  ObjectPtr<GDBusConnection> bus_;
  guint id_ = 0;
};

// Unregisters an object exported on a D-Bus connection.
class DBusRegistration {
 public:
  DBusRegistration() = default;
  DBusRegistration(ObjectPtr<GDBusConnection> bus, guint id) : bus_(std::move(bus)), id_(id) {}
  DBusRegistration(DBusRegistration&& o) noexcept : bus_(std::move(o.bus_)), id_(std::exchange(o.id_, 0)) {}
  DBusRegistration& operator=(DBusRegistration&& o) noexcept {
    reset();
    bus_ = std::move(o.bus_);
    id_ = std::exchange(o.id_, 0);
    return *this;
  }
  ~DBusRegistration() { reset(); }
  void reset() {
    if (bus_ && id_) g_dbus_connection_unregister_object(bus_.get(), id_);
    id_ = 0;
    bus_ = {};
  }
  // GDBus returns 0 when an object could not be registered, so this tells whether the export
  // succeeded.
  explicit operator bool() const { return id_ != 0; }

 private:
  ObjectPtr<GDBusConnection> bus_;
  guint id_ = 0;
};

class DlHandle {
 public:
  DlHandle() = default;
  explicit DlHandle(void* h) : h_(h) {}
  DlHandle(DlHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  DlHandle& operator=(DlHandle&& o) noexcept {
    // The current library is closed before the new handle is taken over; symbols looked up through
    // the old handle must not be used after this.
    if (h_) dlclose(h_);
    h_ = std::exchange(o.h_, nullptr);
    return *this;
  }
  ~DlHandle() {
    if (h_) dlclose(h_);
  }
  void* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  void* h_ = nullptr;
};

}  // namespace qn
