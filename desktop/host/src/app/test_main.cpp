// The host as the tests drive it: the shipped program plus WebDriver automation and a session-bus
// object that runs script in the page. Built only with QN_TEST_HOOKS; never installed or packaged.
#include <gio/gio.h>

#include <string>

#include "app/run.hpp"
#include "app/automation.hpp"
#include "build_config.hpp"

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

void eval_in_page(GDBusMethodInvocation* invocation, const char* body) {
  webkit_web_view_call_async_javascript_function(
      g_view, body, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* inv = static_cast<GDBusMethodInvocation*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          g_dbus_method_invocation_return_dbus_error(inv, "app.quillnest.TestHooks.Error", error->message);
          g_error_free(error);
          return;
        }
        gchar* json = jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(s)", json ? json : "null"));
        g_free(json);
        g_object_unref(value);
      },
      invocation);
}

void export_hooks(WebKitWebView* view) {
  g_view = view;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
         GDBusMethodInvocation* invocation, gpointer) {
        const gchar* body = nullptr;
        g_variant_get(params, "(&s)", &body);
        eval_in_page(invocation, body);
      },
      nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/app/quillnest/TestHooks", info->interfaces[0], &vtable, nullptr, nullptr,
                                    nullptr);
  g_dbus_node_info_unref(info);
  const std::string name = std::string(qn::build::kAppId) + ".TestHooks";
  g_bus_own_name_on_connection(bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main() {
  return qn::run({.on_context = qn::enable_automation, .view_controlled_by_automation = true, .on_main_window = export_hooks});
}
