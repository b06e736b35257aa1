#include "platform/single_instance.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/dbus_names.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {
namespace {

constexpr const char* kIntrospection = R"XML(<node>
  <interface name="org.SingleInstance.DBus">
    <method name="ExecuteCallback">
      <arg type="as" name="args" direction="in"/>
      <arg type="s" name="cwd" direction="in"/>
    </method>
  </interface>
</node>)XML";

std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

std::string current_dir() {
  GCharPtr cwd(g_get_current_dir());
  return cwd ? cwd.get() : "";
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(std::string app_id, std::function<void()> on_second_start)
    : app_id_(std::move(app_id)), on_second_start_(std::move(on_second_start)) {}

InstanceRole SingleInstanceGuard::acquire() {
  GError* error = nullptr;
  connection_ = ObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!connection_) {
    GErrorPtr owned(error);
    g_warning("single instance: no session bus (%s); running unguarded", owned ? owned->message : "?");
    return InstanceRole::Unguarded;
  }
  const std::string name = single_instance_bus_name(app_id_);
  const std::string path = single_instance_object_path(name);

  const DBusNodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  static const GDBusInterfaceVTable vtable{
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
         GDBusMethodInvocation* invocation, gpointer self) {
        if (g_strcmp0(method, kSingleInstanceMethod) == 0) {
          g_dbus_method_invocation_return_value(invocation, nullptr);
          static_cast<SingleInstanceGuard*>(self)->on_second_start_();  // arguments are ignored
        } else {
          g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
      },
      nullptr, nullptr, {}};
  registration_ = DBusRegistration(connection_, g_dbus_connection_register_object(connection_.get(), path.c_str(),
                                                                                   info->interfaces[0], &vtable, this,
                                                                                   nullptr, nullptr));

  // No queueing and no replacement in either direction.
  GVariantPtr reply(g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", name.c_str(), 4u /* DO_NOT_QUEUE */),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
  if (!reply) {
    GErrorPtr owned(error);
    g_warning("single instance: cannot request %s (%s); running unguarded", name.c_str(), owned->message);
    return InstanceRole::Unguarded;
  }
  guint32 result = 0;
  g_variant_get(reply.get(), "(u)", &result);
  if (result == 1 /* PRIMARY_OWNER */ || result == 4 /* ALREADY_OWNER */) return InstanceRole::First;

  registration_.reset();
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  for (const auto& a : own_command_line()) g_variant_builder_add(&args, "s", a.c_str());
  const std::string cwd = current_dir();
  GVariantPtr ignored(g_dbus_connection_call_sync(connection_.get(), name.c_str(), path.c_str(), kSingleInstanceInterface,
                                                  kSingleInstanceMethod, g_variant_new("(ass)", &args, cwd.c_str()),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  return InstanceRole::Second;
}

}  // namespace qn
