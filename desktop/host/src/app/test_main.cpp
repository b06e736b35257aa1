// The host as the tests drive it: the shipped program plus WebDriver automation and a session-bus
// object that runs script in the page. Built only with QN_TEST_HOOKS; never installed or packaged.
#include <gio/gio.h>

#include <string>

#include "app/run.hpp"
#include "app/automation.hpp"
#include "build_config.hpp"
#include "platform/gobject_ptr.hpp"

namespace {

constexpr const char* kIntrospection = R"XML(<node>
  <interface name="app.quillnest.TestHooks">
    <method name="Eval">
      <arg type="s" name="body" direction="in"/>
      <arg type="s" name="json" direction="out"/>
    </method>
  </interface>
</node>)XML";

WebKitWebView* g_view = nullptr;
qn::ObjectPtr<GDBusConnection> g_bus;  // the hooks stay exported for the life of the process

void eval_in_page(GDBusMethodInvocation* invocation, const char* body) {
  webkit_web_view_call_async_javascript_function(
      g_view, body, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* inv = static_cast<GDBusMethodInvocation*>(data);
        GError* error = nullptr;
        const auto value = qn::ObjectPtr<JSCValue>::adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
        if (!value) {
          const qn::GErrorPtr owned(error);
          g_dbus_method_invocation_return_dbus_error(inv, "app.quillnest.TestHooks.Error", owned->message);
          return;
        }
        const qn::GCharPtr json(jsc_value_is_undefined(value.get()) ? g_strdup("null") : jsc_value_to_json(value.get(), 0));
        g_dbus_method_invocation_return_value(inv, g_variant_new("(s)", json ? json.get() : "null"));
      },
      invocation);
}

void export_hooks(WebKitWebView* view) {
  g_view = view;
  g_bus = qn::ObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!g_bus) return;
  const qn::DBusNodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  static const GDBusInterfaceVTable vtable{
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
         GDBusMethodInvocation* invocation, gpointer) {
        const gchar* body = nullptr;
        g_variant_get(params, "(&s)", &body);
        eval_in_page(invocation, body);
      },
      nullptr, nullptr, {}};
  g_dbus_connection_register_object(g_bus.get(), "/app/quillnest/TestHooks", info->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  const std::string name = std::string(qn::build::kAppId) + ".TestHooks";
  g_bus_own_name_on_connection(g_bus.get(), name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main() {
  return qn::run({.on_context = qn::enable_automation,
                  .view_controlled_by_automation = true,
                  .developer_tools = true,
                  .media_fake_sink = true,
                  .on_main_window = export_hooks});
}
